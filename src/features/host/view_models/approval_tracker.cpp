#include "features/host/view_models/approval_tracker.h"

namespace bruneld {

ApprovalStep ApprovalTracker::refresh(const std::optional<Device> &pending)
{
    using Kind = ApprovalStep::Kind;
    if (!pending) {
        m_answeredId.reset();
        if (!m_open)
            return {};
        m_open = false;
        return {.kind = Kind::close};
    }
    if (m_answeredId && *m_answeredId == pending->id)
        return {};
    m_answeredId.reset();
    if (!m_open) {
        m_open = true;
        m_shownId = pending->id;
        m_shownName = pending->name;
        return {.kind = Kind::open, .deviceId = m_shownId, .deviceName = m_shownName};
    }
    if (m_shownId == pending->id && m_shownName == pending->name)
        return {};
    m_shownId = pending->id;
    m_shownName = pending->name;
    return {.kind = Kind::update, .deviceId = m_shownId, .deviceName = m_shownName};
}

ApprovalStep ApprovalTracker::click(const std::optional<Device> &pending)
{
    if (!m_open)
        return {};
    if (pending && pending->id == m_shownId) {
        m_open = false;
        m_answeredId = m_shownId;
        return {.kind = ApprovalStep::Kind::answer, .deviceId = m_shownId, .deviceName = m_shownName};
    }
    return refresh(pending);
}

void ApprovalTracker::dialogClosed()
{
    m_open = false;
}

} // namespace bruneld
