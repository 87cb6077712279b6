/*
 * Turns local image paths into data URIs and keeps each stored result until the file is found gone
 * or changed, or newer entries need its room. m_entries finds results by path, m_ages orders them
 * by use, and m_bytes sums their costs, so all three change together.
 */
#include "state/host/icon_cache.h"

#include "state/host/profile_sync_body.h"

#include <QFileInfo>
#include <QString>

namespace bruneld {

std::optional<std::string> IconCache::dataUri(std::string_view trimmedPath)
{
    const auto uri = sharedDataUri(trimmedPath);
    return uri ? std::optional<std::string>(*uri) : std::nullopt;
}

std::shared_ptr<const std::string> IconCache::sharedDataUri(std::string_view trimmedPath)
{
    if (!imageMimeTypeForPath(trimmedPath))
        return nullptr;
    const QFileInfo info(QString::fromUtf8(trimmedPath.data(), static_cast<qsizetype>(trimmedPath.size())));
    if (!info.isFile()) {
        if (auto found = m_entries.find(trimmedPath); found != m_entries.end())
            drop(found);
        return nullptr;
    }
    // Taken before the read: a file rewritten in between keeps its old stamp here, so the next
    // call reads it again.
    const std::int64_t fileSize = info.size();
    const QDateTime modified = info.lastModified();
    if (auto found = m_entries.find(trimmedPath); found != m_entries.end()) {
        if (found->second.fileSize == fileSize && found->second.modified == modified) {
            m_ages.splice(m_ages.end(), m_ages, found->second.age);
            return found->second.uri;
        }
        drop(found);
    }
    ++m_fileReads;
    std::shared_ptr<const std::string> read;
    // A failed read is stored as null, so it isn't retried until the file changes.
    if (auto uri = tryBuildImageDataUri(trimmedPath))
        read = std::make_shared<const std::string>(std::move(*uri));
    Entry entry{.fileSize = fileSize, .modified = modified, .uri = std::move(read), .age = {}};
    const std::size_t cost = costOf(entry);
    // Returned uncached, as evicting everything still wouldn't make room.
    if (cost > m_maxBytes)
        return entry.uri;
    while (m_bytes + cost > m_maxBytes && !m_ages.empty())
        drop(m_entries.find(m_ages.front()));
    std::shared_ptr<const std::string> uri = entry.uri;
    entry.age = m_ages.insert(m_ages.end(), std::string(trimmedPath));
    m_entries.emplace(std::string(trimmedPath), std::move(entry));
    m_bytes += cost;
    return uri;
}

std::size_t IconCache::costOf(const Entry &entry) const
{
    // The flat 64 bounds null entries too: with maxBytes 128, a third evicts the oldest.
    return (entry.uri ? entry.uri->size() : 0) + 64;
}

void IconCache::drop(std::map<std::string, Entry, std::less<>>::iterator entry)
{
    // The map entry goes last, since its cost and list position are read through it.
    m_bytes -= costOf(entry->second);
    m_ages.erase(entry->second.age);
    m_entries.erase(entry);
}

} // namespace bruneld
