/*
 * Reads plain text from Qt's clipboard through one shared instance, created at the first call to
 * system(), with "" when Qt gives no clipboard object.
 */
#include "platform/phone/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace bruneld {

namespace {

class SystemClipboard final : public Clipboard
{
public:
    QString text() const override
    {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
    }
};

} // namespace

Clipboard &Clipboard::system()
{
    static SystemClipboard clipboard;
    return clipboard;
}

} // namespace bruneld
