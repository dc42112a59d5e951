// deviv: the picker window is the start-up form; closing it ends the program.
#include "picker/frmMain.h"
#include "platform/forms/forms.h"

int main(int argc, char** argv) {
    forms::Application application(argc, argv);
    return application.run<frmMain>();
}
