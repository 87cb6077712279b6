#pragma once

#include <QWidget>

#include <string_view>

class QLabel;

namespace bruneld {

// A small icon-and-text pill of the inspect pane's header.
class InspectHintChip final : public QWidget
{
    Q_OBJECT

public:
    InspectHintChip(std::string_view iconLigature, const QString &label, QWidget *parent = nullptr);
    void setLabel(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label = nullptr;
};

} // namespace bruneld
