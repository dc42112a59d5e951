#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "platform/forms/forms.h"

namespace forms {

const ScreenObject Screen;
const ClipboardObject Clipboard;

Twips ScreenObject::Width() const { return twips_from_pixels(QGuiApplication::primaryScreen()->geometry().width()); }
Twips ScreenObject::Height() const { return twips_from_pixels(QGuiApplication::primaryScreen()->geometry().height()); }

// On X11 this is the CLIPBOARD selection: we become its owner and serve the
// text to whoever pastes. Qt hands it to a running clipboard manager at exit.
bool ClipboardObject::SetText(const std::string& text) const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString qtext = QString::fromStdString(text);
    clipboard->setText(qtext);
    // Platforms that cannot say whether we own it are asked what it holds.
    return clipboard->ownsClipboard() || clipboard->text() == qtext;
}

std::string ClipboardObject::GetText() const { return QGuiApplication::clipboard()->text().toStdString(); }

}  // namespace forms
