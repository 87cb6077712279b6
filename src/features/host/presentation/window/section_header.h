#pragma once

#include <QWidget>

class QLabel;

namespace bruneld {

// The caption block of the Pairing and Settings tabs: eyebrow (teal), title and body, left-aligned.
class SectionHeader final : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeader(QWidget *parent = nullptr);

    void setTexts(const QString &eyebrow, const QString &title, const QString &body);
    QLabel *title() const { return m_title; }

private:
    QLabel *m_eyebrow;
    QLabel *m_title;
    QLabel *m_body;
};

// Sets the text only when it changed, so a refresh that changes nothing lays out nothing.
void setTextIfChanged(QLabel *label, const QString &text);

} // namespace bruneld
