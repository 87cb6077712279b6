#pragma once

// A captioned path field with a Browse button beside it (from 340 px wide) or below it. Every
// edit goes to the owner untrimmed, and a picked file as its full path; the field shows what the
// owner hands back, but keeps the user's text while focused (the owner stores the trimmed text,
// so a space typed at the end would vanish under the caret otherwise).

#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace bruneld {

class HostFileDialogs;

class InspectorPathField final : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const QString &text)>;

    InspectorPathField(HostFileDialogs &dialogs, const QString &label, const QString &path, OnChanged onChanged,
                       QWidget *parent = nullptr);

    void setInputs(const QString &label, const QString &path, OnChanged onChanged);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The button sits beside the text from this width on.
    static constexpr int rowWidth = 340;

    void placeButton(bool beside);
    void showPath();
    void browse();

    HostFileDialogs &m_dialogs;
    QLabel *m_caption;
    QLineEdit *m_editor;
    QToolButton *m_browse;
    QGridLayout *m_row;
    QString m_path;
    OnChanged m_onChanged;
    bool m_beside = true;
};

} // namespace bruneld
