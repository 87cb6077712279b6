/*
 * Keeps the deck as shared immutable profiles, so switching moves a pointer and turning a page
 * replaces one profile. The active pointer is normally an element of the list, and profiles are
 * matched by id wherever a copy may have taken an element's place. Switching, paging, syncing and
 * forgetting end in persist(), which writes the state as it then stands, so members must be
 * updated before it is called. Restoring fills the same members without writing back. Syncing and
 * forgetting pass the old profiles to a worker to be freed.
 */
#include "state/mobile/mobile_profiles.h"

#include "infrastructure/persistence/mobile_storage.h"
#include "shared/off_thread.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/log_tags.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace bruneld {

namespace {

ProfilePtr share(std::optional<Profile> profile)
{
    return profile ? std::make_shared<const Profile>(std::move(*profile)) : nullptr;
}

} // namespace

void releaseProfilesOnWorker(std::vector<ProfilePtr> profiles, ProfilePtr active)
{
    if (profiles.empty() && !active)
        return;
    (void)offThread([profiles = std::move(profiles), active = std::move(active)]() mutable {
        // Emptied inside the job, so the references go on the worker wherever the closure itself
        // is destroyed later; mutable is what allows it.
        profiles.clear();
        active.reset();
    });
}

MobileProfiles::MobileProfiles(std::optional<Profile> activeProfile, std::vector<Profile> profiles,
                               SyncRevision revision, TimerSource &timers)
    : m_timers(timers)
    , m_active(share(std::move(activeProfile)))
    , m_revision(revision)
{
    m_profiles.reserve(profiles.size());
    for (Profile &profile : profiles) {
        // The active profile is usually one of the list: both share one value then.
        if (m_active && *m_active == profile) {
            // A match by value, not by id: the list takes the active pointer, and the equal copy
            // is dropped with the parameter.
            m_profiles.push_back(m_active);
            continue;
        }
        m_profiles.push_back(std::make_shared<const Profile>(std::move(profile)));
    }
}

void MobileProfiles::restore(std::vector<Profile> profiles, const std::optional<std::string> &activeProfileId,
                             std::optional<HostIdentity> host)
{
    m_host = std::move(host);
    std::vector<ProfilePtr> restored;
    restored.reserve(profiles.size());
    for (Profile &profile : profiles)
        restored.push_back(std::make_shared<const Profile>(std::move(profile)));
    m_profiles = std::move(restored);
    // resolveActive() throws on an empty list, hence the check. A missing id becomes "", which
    // selects the first profile.
    m_active = m_profiles.empty() ? nullptr : resolveActive(activeProfileId.value_or(""), m_profiles);
}

bool MobileProfiles::switchTo(const std::string &profileId)
{
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                    [&](const ProfilePtr &profile) { return profile->id == profileId; });
    if (found == m_profiles.end())
        return false;
    m_active = *found;
    persist();
    return true;
}

bool MobileProfiles::nextPage(int pageCount)
{
    if (!m_active)
        return false;
    // With 3 pages, page 1 gives min(2, 2) = 2, and page 2 gives min(3, 2) = 2: the last page
    // stays, and the call still returns true.
    setCurrentPageNumber(std::min<std::int64_t>(m_active->currentPageNumber + 1, pageCount - 1));
    return true;
}

bool MobileProfiles::previousPage()
{
    if (!m_active)
        return false;
    setCurrentPageNumber(std::max<std::int64_t>(m_active->currentPageNumber - 1, 0));
    return true;
}

void MobileProfiles::setCurrentPageNumber(std::int64_t page)
{
    // One profile is copied; the list keeps sharing the others.
    auto turned = std::make_shared<const Profile>(m_active->copyWith({.currentPageNumber = page}));
    const auto found = std::find_if(m_profiles.begin(), m_profiles.end(),
                                    [&](const ProfilePtr &profile) { return profile->id == turned->id; });
    // The list gets its reference before the move below empties the local. An active profile that
    // is not in the list leaves the list as it was.
    if (found != m_profiles.end())
        *found = turned;
    m_active = std::move(turned);
    persist();
}

void MobileProfiles::applySync(ProfileSyncBody body)
{
    if (body.droppedImages > 0)
        logLine(kMobileTag, "Left out " + std::to_string(body.droppedImages) + " inline images over "
                                + std::to_string(kMaxInlineImageBytes) + " bytes or beyond "
                                + std::to_string(kMaxInlineImageBytesPerSync) + " bytes in one sync");
    // Settled before the exchange below clears m_active: a sync that names no profile keeps the
    // one in use, if the new list still has its id.
    std::string wantedId = body.wantedProfileId;
    if (wantedId.empty() && m_active)
        wantedId = m_active->id;
    if (body.profiles) {
        releaseProfilesOnWorker(std::exchange(m_profiles, std::move(*body.profiles)), std::exchange(m_active, nullptr));
        m_active = m_profiles.empty() ? nullptr : resolveActive(wantedId, m_profiles);
        // A single-profile sync shows the first profile, whatever id was wanted.
        if (body.singleProfile)
            m_active = m_profiles.front();
    }
    // Holding 7, a body with 5 or with no revision leaves 7, and one with 9 gives 9. The time is
    // renewed in each case.
    const std::int64_t revision = std::max(m_revision.revision, body.revision.value_or(m_revision.revision));
    m_revision = m_revision.copyWith(revision, m_timers.now());
    persist();
}

void MobileProfiles::forget()
{
    releaseProfilesOnWorker(std::exchange(m_profiles, {}), std::exchange(m_active, nullptr));
    m_revision = SyncRevision{};
    // The list is empty and nothing is active by now, so this removes the stored bundle and caches
    // no profile.
    persist();
}

ProfilePtr MobileProfiles::resolveActive(const std::string &wantedId, const std::vector<ProfilePtr> &profiles)
{
    if (profiles.empty())
        throw std::logic_error("Cannot resolve an active profile from an empty list.");
    if (!wantedId.empty()) {
        for (const ProfilePtr &profile : profiles)
            if (profile->id == wantedId)
                return profile;
    }
    return profiles.front();
}

void MobileProfiles::persist()
{
    if (!m_storage)
        return;
    if (m_active)
        m_storage->cacheProfile(m_active);
    if (m_profiles.empty()) {
        m_storage->clearProfileBundle();
        return;
    }
    m_storage->saveProfileBundle(m_profiles, m_active ? std::optional<std::string>(m_active->id) : std::nullopt,
                                 m_timers.now(), m_host);
}

} // namespace bruneld
