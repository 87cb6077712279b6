#pragma once

#include <QWidget>

#include <string_view>

class QLabel;

namespace bruneld {

// A hint row: a 20-px teal icon, a 10-px gap and wrapping body text, aligned at their tops.
class InlineHint final : public QWidget
{
    Q_OBJECT

public:
    InlineHint(std::string_view iconLigature, QWidget *parent = nullptr);
    void setText(const QString &text);

private:
    QLabel *m_text;
};

} // namespace bruneld
