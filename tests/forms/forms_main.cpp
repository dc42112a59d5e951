// The forms tier: Qt's offscreen platform with one 1024 x 768 screen, and the
// in-memory desktop behind the win32 operations.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "platform/forms/forms.h"
#include "platform/win32/fake/fake_desktop.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + DEVIV_TEST_SCREEN);
    fake::desktop().reset(0, 0, 1024, 768);
    forms::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
