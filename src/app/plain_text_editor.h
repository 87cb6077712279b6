#pragma once

// A multi-line plain-text editor that takes only the text of what is pasted or dropped into it.
// Qt 6.4's own insertion reads the source's first format without looking whether there is one,
// and crashes on a clipboard or selection that holds nothing (on X11: its owner has quit).

#include <QPlainTextEdit>

namespace bruneld {

class PlainTextEditor final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit PlainTextEditor(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace bruneld
