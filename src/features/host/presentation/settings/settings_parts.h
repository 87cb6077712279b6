#pragma once

// The small pieces of the Settings tab: the two-segment language selector, a fact tile and the
// sync status pill.

#include "domain/sync_status.h"
#include "state/settings/ui_settings_enums.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace bruneld {

class LanguageSelector final : public QWidget
{
    Q_OBJECT

public:
    explicit LanguageSelector(QWidget *parent = nullptr);

    // Exactly the current language is selected; the segment texts are in that language.
    void setLanguage(AppLanguage language, const QString &english, const QString &japanese);
    // The segments' own sizes as they are styled now, never a size kept from before their style.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // Only for the language not selected: a tap on the selected segment does nothing.
    void languageChosen(AppLanguage language);

private:
    QPushButton *m_english = nullptr;
    QPushButton *m_japanese = nullptr;
    AppLanguage m_language = AppLanguage::english;
    bool m_styled = false;
};

class FactTile final : public QWidget
{
    Q_OBJECT

public:
    explicit FactTile(QWidget *parent = nullptr);
    void setTexts(const QString &label, const QString &value);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QLabel *m_value = nullptr;
};

class StatusBadge final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusBadge(QWidget *parent = nullptr);
    void setStatus(SyncStatus status);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text = nullptr;
    QRgb m_color = 0;
};

} // namespace bruneld
