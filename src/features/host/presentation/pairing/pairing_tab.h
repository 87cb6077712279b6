#pragma once

// The first tab of the host window: the host's pairing offer as a QR card with the display code,
// and, when there is room, a caption and three numbered instructions. It has no controls; a new
// pairing session shows at the next refresh without restarting the scan line.

#include "shared/payloads/dashboard_records.h"

#include <QWidget>

class QFrame;

namespace bruneld {

class AppStateScope;
class QrCard;
class SectionHeader;
class InstructionList;

class PairingTab final : public QWidget
{
    Q_OBJECT

public:
    explicit PairingTab(AppStateScope &scope, QWidget *parent = nullptr);

    void showSnapshot(const HostDashboardSnapshot &snapshot);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChildren();

    AppStateScope &m_scope;
    QFrame *m_card = nullptr;
    SectionHeader *m_header = nullptr;
    QrCard *m_qrCard = nullptr;
    InstructionList *m_instructions = nullptr;
};

} // namespace bruneld
