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
// text to whoever pastes; Qt hands it to a running clipboard manager at exit.
// X11 has no clipboard lock, so unlike OpenClipboard this cannot be refused.
void ClipboardObject::SetText(const std::string& text) const {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string ClipboardObject::GetText() const { return QGuiApplication::clipboard()->text().toStdString(); }

}  // namespace forms
