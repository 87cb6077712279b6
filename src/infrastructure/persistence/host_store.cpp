/*
 * Maps Device and Profile records to rows of the devices, profiles and actions tables and back.
 * Loading goes through RowReader, which throws UnreadableRow on a value that does not fit, and the
 * loaders catch that per row, so one bad row does not cost the whole list. For a bad action row
 * loadProfiles also puts a placeholder in the list and notes the row in m_keptActionRows, which
 * writeProfile consults so that a later save does not delete the row as stale. Profiles therefore
 * have to be loaded before they are saved on the same store. Writes run inside a Transaction, and
 * the in-memory notes change only after its commit.
 */
#include "infrastructure/persistence/host_store.h"

#include "domain/json_text.h"
#include "domain/legacy_action_normalization.h"
#include "shared/runtime/log.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <stdexcept>

namespace bruneld {

namespace {

// A row that does not map onto its record; caught per row, never leaves this file.
class UnreadableRow : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Typed access to the columns of the current row. SQLite keeps any value in any column, so
// every read checks the stored type.
class RowReader final
{
public:
    // Holds a reference, not a copy: the reader shows whichever row the statement stands on now,
    // and the statement must outlive it.
    explicit RowReader(const sqlite::Statement &row) : m_row(row) {}

    std::string requiredText(int column) const
    {
        if (isNull(column))
            throw UnreadableRow("NULL in required column " + m_row.columnName(column));
        return text(column);
    }

    // The fallback covers NULL only. A stored value of another type still throws, so damage is not
    // mistaken for an absent value.
    std::string textOr(int column, std::string fallback) const
    {
        return isNull(column) ? std::move(fallback) : text(column);
    }

    std::optional<std::string> optionalText(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        return text(column);
    }

    std::int64_t requiredInteger(int column) const
    {
        if (isNull(column))
            throw UnreadableRow("NULL in required column " + m_row.columnName(column));
        return integer(column);
    }

    std::int64_t integerOr(int column, std::int64_t fallback) const
    {
        return isNull(column) ? fallback : integer(column);
    }

    std::optional<std::int64_t> optionalInteger(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        return integer(column);
    }

    // Flags are true exactly when the stored value is the integer 1.
    bool isOne(int column) const
    {
        // Comparing the type first keeps this from throwing: NULL, the text "1" and the real 1.0
        // all read as false, as does the integer 2.
        return m_row.columnType(column) == sqlite::ColumnType::integer && m_row.integer(column) == 1;
    }

    // Takes the text rather than reading it, so the caller decides what NULL means (an error
    // through requiredText, a default through textOr). The column serves only to name the place in
    // the error.
    template <NamedEnum E>
    E enumValue(const std::string &text, int column) const
    {
        if (const std::optional<E> value = parseEnum<E>(text))
            return *value;
        throw UnreadableRow("Unknown " + std::string(EnumTraits<E>::typeName) + " \"" + text + "\" in column "
                            + m_row.columnName(column));
    }

    // How a key column is shown in a log line, whatever it holds.
    std::string shown(int column) const { return isNull(column) ? "NULL" : m_row.text(column); }

private:
    bool isNull(int column) const { return m_row.columnType(column) == sqlite::ColumnType::null; }

    std::string text(int column) const
    {
        if (m_row.columnType(column) != sqlite::ColumnType::text)
            throw UnreadableRow("Column " + m_row.columnName(column) + " does not hold text");
        return m_row.text(column);
    }

    std::int64_t integer(int column) const
    {
        if (m_row.columnType(column) != sqlite::ColumnType::integer)
            throw UnreadableRow("Column " + m_row.columnName(column) + " does not hold an integer");
        return m_row.integer(column);
    }

    const sqlite::Statement &m_row;
};

// An absent time becomes an empty optional, which is stored as NULL and not as 0, since 0 would be
// a real moment (the epoch itself).
std::optional<std::int64_t> epochMsOf(const std::optional<TimePoint> &time)
{
    return time ? std::optional(toEpochMs(*time)) : std::nullopt;
}

// The inverse of epochMsOf, for columns read with optionalInteger.
std::optional<TimePoint> timeOf(const std::optional<std::int64_t> &ms)
{
    return ms ? std::optional(fromEpochMs(*ms)) : std::nullopt;
}

// --- devices ---

constexpr std::string_view selectDevices =
    "SELECT id, name, trust_level, network_label, assigned_profile_id, profile_bundle_json, "
    "profile_bundle_label, last_seen_at, paired_at, secret_hash FROM devices ORDER BY rowid";

// The numbers are positions in selectDevices, so a column added or moved there has to be followed
// here. Id, name and trust level are required; the other columns may be NULL.
Device readDevice(const RowReader &row)
{
    Device device;
    // A malformed id is turned into UnreadableRow because that is the only type loadDevices
    // catches per row; a DeviceIdError let through would end the whole load.
    try {
        device.id = checkedDeviceId(row.requiredText(0));
    } catch (const DeviceIdError &error) {
        throw UnreadableRow(error.what());
    }
    // Shown as a pair request's name would be, whoever wrote the row.
    device.name = cleanDeviceName(row.requiredText(1));
    // Presence has no column: a device just read from the file counts as offline until something
    // else says otherwise.
    device.presence = DevicePresence::offline;
    device.trustLevel = row.enumValue<TrustLevel>(row.requiredText(2), 2);
    device.networkLabel = row.textOr(3, "");
    device.assignedProfileId = row.textOr(4, "");
    device.profileBundleJson = row.textOr(5, "");
    device.profileBundleLabel = row.textOr(6, "");
    device.lastSeenAt = timeOf(row.optionalInteger(7));
    device.pairedAt = timeOf(row.optionalInteger(8));
    device.secretHash = row.textOr(9, "");
    return device;
}

// --- profiles and actions ---

constexpr std::string_view selectProfiles =
    "SELECT id, name, is_primary, grid_rows, grid_columns, updated_at, target_process_name, "
    "target_window_title, focus_before_action, current_page_number FROM profiles ORDER BY rowid";

// Prepared once and bound anew for each profile. The rowid settles the order of rows with equal
// sort_order, so it is the same at each load. The last two columns, 17 and 18, are not read by
// readAction: loadProfiles uses them to log and to keep a row it cannot read.
constexpr std::string_view selectActions =
    "SELECT id, label, subtitle, kind, icon_code_point, accent_value, is_enabled, payload_json, "
    "on_double_tap_id, on_long_press_id, on_swipe_up_id, on_swipe_down_id, on_swipe_left_id, "
    "on_swipe_right_id, image_path, rive_path, haptic_pattern, sort_order, rowid "
    "FROM actions WHERE profile_id = ? ORDER BY sort_order, rowid";

// Fills everything but the actions, which loadProfiles appends afterwards. Positions follow
// selectProfiles.
Profile readProfileFields(const RowReader &row)
{
    Profile profile;
    profile.id = row.requiredText(0);
    profile.name = row.requiredText(1);
    profile.isPrimary = row.isOne(2);
    // NULL gives a grid of 3 rows by 5 columns. A stored number is taken as it is, without a range
    // check.
    profile.gridRows = row.integerOr(3, 3);
    profile.gridColumns = row.integerOr(4, 5);
    profile.updatedAt = fromEpochMs(row.requiredInteger(5));
    profile.targetProcessName = row.textOr(6, "");
    profile.targetWindowTitle = row.textOr(7, "");
    // Unlike isPrimary, NULL here means true: value_or(1) turns it into 1. A stored 0 gives false,
    // and a value that is not an integer makes the profile unreadable.
    profile.focusBeforeAction = row.optionalInteger(8).value_or(1) == 1;
    profile.currentPageNumber = row.integerOr(9, 0);
    return profile;
}

// Either returns a complete action or throws UnreadableRow, so a half-filled one never reaches the
// profile. Positions follow selectActions.
ActionDefinition readAction(const RowReader &row)
{
    ActionDefinition action;
    action.id = row.requiredText(0);
    action.label = row.requiredText(1);
    action.subtitle = row.textOr(2, "");
    action.kind = row.enumValue<ActionKind>(row.requiredText(3), 3);
    action.iconCodePoint = row.requiredInteger(4);
    action.accentValue = row.requiredInteger(5);
    action.isEnabled = row.isOne(6);

    const std::string payloadText = row.textOr(7, "{}");
    std::optional<Json> payload;
    // Translated for the same reason as the device id: loadProfiles skips a single row only for
    // UnreadableRow.
    try {
        payload = parseJsonText(payloadText);
    } catch (const JsonTextError &error) {
        throw UnreadableRow("Column payload_json: " + std::string(error.what()));
    }
    // Valid JSON is not enough: a payload such as [1] or "x" parses but is refused here.
    if (!payload->is_object())
        throw UnreadableRow("Column payload_json does not hold a JSON object");
    action.payload = std::move(*payload);

    action.onDoubleTapActionId = row.optionalText(8);
    action.onLongPressActionId = row.optionalText(9);
    action.onSwipeUpActionId = row.optionalText(10);
    action.onSwipeDownActionId = row.optionalText(11);
    action.onSwipeLeftActionId = row.optionalText(12);
    action.onSwipeRightActionId = row.optionalText(13);
    action.imagePath = row.optionalText(14);
    action.rivePath = row.optionalText(15);
    // NULL becomes "press" before the lookup, so it passes through the same check as a stored
    // name; an unknown name makes the row unreadable.
    action.hapticPattern = row.enumValue<HapticPattern>(row.textOr(16, "press"), 16);
    // Callers get the action in its current form only, so whoever needs to know the stored kind
    // must look at the column itself.
    return normalizeLegacyActionDefinition(action);
}

// The disabled placeholder the deck keeps in an empty slot.
ActionDefinition emptySlot(std::size_t index)
{
    ActionDefinition slot;
    slot.id = "empty-slot-" + std::to_string(index);
    slot.kind = ActionKind::toggle;
    slot.iconCodePoint = 0xE047;
    slot.accentValue = 0xFF9E9E9E;
    slot.isEnabled = false;
    return slot;
}

// Both conditions count. Once the user enables the tile or gives it another id it is a real
// action, and writeProfile stores it even where a kept row stands.
bool isPlaceholder(const ActionDefinition &action)
{
    return !action.isEnabled && action.id.starts_with("empty-slot-");
}

// An insert that updates the row with the same key in place: the row keeps its rowid, so the
// list it belongs to keeps its order (INSERT OR REPLACE would move it to the end).
std::string upsertSql(std::string_view table, std::initializer_list<std::string_view> columns,
                      std::initializer_list<std::string_view> key)
{
    // For table t with columns id, name and key id the result is "INSERT INTO t (id, name) VALUES
    // (?, ?) ON CONFLICT(id) DO UPDATE SET name = excluded.name". SQLite accepts this only if the
    // key columns have a unique constraint, and at least one column must lie outside the key, or
    // the SET list is empty. Names go into the text unquoted, so pass literals, never data.
    std::string keyNames;
    for (const std::string_view column : key)
        keyNames += (keyNames.empty() ? "" : ", ") + std::string(column);
    std::string names;
    std::string marks;
    std::string updates;
    for (const std::string_view column : columns) {
        const bool first = names.empty();
        names += (first ? "" : ", ") + std::string(column);
        marks += first ? "?" : ", ?";
        // Key columns are equal on both sides of a conflict, so they are inserted but not updated.
        if (std::find(key.begin(), key.end(), column) != key.end())
            continue;
        updates += (updates.empty() ? "" : ", ") + std::string(column) + " = excluded." + std::string(column);
    }
    return "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + marks + ") ON CONFLICT(" + keyNames
           + ") DO UPDATE SET " + updates;
}

void logSkipped(std::string_view what, std::string_view ids, std::string_view reason)
{
    std::string line = "Skipped unreadable ";
    line += what;
    line += " row (";
    line += ids;
    line += "): ";
    line += reason;
    logLine("Host", line);
}

} // namespace

void HostStore::saveDevice(const Device &device)
{
    sqlite::Transaction transaction(m_connection);
    // The values are bound by position, so their order must be that of the column list above them.
    m_connection
        .prepare(upsertSql("devices",
                           {"id", "name", "trust_level", "network_label", "assigned_profile_id", "profile_bundle_json",
                            "profile_bundle_label", "last_seen_at", "paired_at", "secret_hash"},
                           {"id"}))
        .bindAll(device.id, device.name, name(device.trustLevel), device.networkLabel, device.assignedProfileId,
                 device.profileBundleJson, device.profileBundleLabel, epochMsOf(device.lastSeenAt),
                 epochMsOf(device.pairedAt), device.secretHash)
        .run();
    transaction.commit();
}

// An id without a row is no error: the statement then deletes nothing.
void HostStore::deleteDevice(const std::string &id)
{
    sqlite::Transaction transaction(m_connection);
    m_connection.prepare("DELETE FROM devices WHERE id = ?").bindAll(id).run();
    transaction.commit();
}

// The row changes come first and the notes on kept rows follow the commit. If writeProfile throws,
// the file is unchanged and m_keptActionRows still describes it.
void HostStore::saveProfile(const Profile &profile)
{
    sqlite::Transaction transaction(m_connection);
    writeProfile(profile);
    transaction.commit();
    // A written action with the id of a kept row has replaced that row.
    if (const auto kept = m_keptActionRows.find(profile.id); kept != m_keptActionRows.end()) {
        // From here on the row with that id is an ordinary, readable one. If it stayed in the
        // list, later saves would go on sparing it after its action was removed from the profile.
        std::erase_if(kept->second, [&](const KeptRow &row) {
            return std::any_of(profile.actions.begin(), profile.actions.end(),
                               [&](const ActionDefinition &action) { return action.id == row.id; });
        });
        if (kept->second.empty())
            m_keptActionRows.erase(kept);
    }
}

// Opens no transaction of its own: the caller must hold one, because a failure between the deletes
// and the inserts would otherwise lose actions. It reads m_keptActionRows but does not change it.
void HostStore::writeProfile(const Profile &profile)
{
    const auto keptEntry = m_keptActionRows.find(profile.id);
    // A named empty list, so that the reference below has something to refer to for a profile
    // without kept rows.
    const std::vector<KeptRow> noneKept;
    const std::vector<KeptRow> &kept = keptEntry == m_keptActionRows.end() ? noneKept : keptEntry->second;

    m_connection
        .prepare(upsertSql("profiles",
                           {"id", "name", "is_primary", "grid_rows", "grid_columns", "updated_at",
                            "target_process_name", "target_window_title", "focus_before_action", "current_page_number"},
                           {"id"}))
        .bindAll(profile.id, profile.name, profile.isPrimary, profile.gridRows, profile.gridColumns,
                 toEpochMs(profile.updatedAt), profile.targetProcessName, profile.targetWindowTitle,
                 profile.focusBeforeAction, profile.currentPageNumber)
        .run();
    // Rows of actions no longer in the profile go, but not the ones this build could not read;
    // the others are updated in place.
    std::set<std::string> writtenIds;
    for (const ActionDefinition &action : profile.actions)
        writtenIds.insert(action.id);
    // The rowids are gathered first and deleted once the SELECT has gone out of scope, so the
    // table does not change under a running query.
    std::vector<std::int64_t> stale;
    {
        sqlite::Statement rows = m_connection.prepare("SELECT rowid, id FROM actions WHERE profile_id = ?");
        rows.bindAll(profile.id);
        while (rows.step()) {
            const std::int64_t rowid = rows.integer(0);
            // An id that is not text cannot match an action in memory, so its row counts as not
            // written and survives only if it is a kept one. Kept rows are compared by rowid
            // because their id may be NULL or of another type.
            const bool written = rows.columnType(1) == sqlite::ColumnType::text && writtenIds.count(rows.text(1)) != 0;
            if (!written
                && std::none_of(kept.begin(), kept.end(), [&](const KeptRow &row) { return row.rowid == rowid; }))
                stale.push_back(rowid);
        }
    }
    sqlite::Statement remove = m_connection.prepare("DELETE FROM actions WHERE rowid = ?");
    for (const std::int64_t rowid : stale) {
        // The statement is prepared once and has to be reset before it takes the next values; the
        // insert below works the same way.
        remove.reset();
        remove.bindAll(rowid).run();
    }

    sqlite::Statement insert = m_connection.prepare(upsertSql(
        "actions",
        {"id", "profile_id", "label", "subtitle", "kind", "icon_code_point", "accent_value", "is_enabled",
         "payload_json", "sort_order", "on_double_tap_id", "on_long_press_id", "on_swipe_up_id", "on_swipe_down_id",
         "on_swipe_left_id", "on_swipe_right_id", "image_path", "rive_path", "haptic_pattern"},
        {"profile_id", "id"}));
    // Counts list positions, not written rows. With actions A, placeholder, C and a kept row at
    // slot 1, A is stored with 0, nothing is written for 1, and C is stored with 2, so the gap
    // stays open for the kept row.
    std::int64_t sortOrder = 0;
    for (const ActionDefinition &original : profile.actions) {
        const auto slot = static_cast<std::size_t>(sortOrder);
        // A placeholder whose slot has no kept row is an ordinary empty tile and is written like
        // any action.
        if (isPlaceholder(original)
            && std::any_of(kept.begin(), kept.end(), [&](const KeptRow &row) { return row.slot == slot; })) {
            ++sortOrder; // the kept row stands for this slot
            continue;
        }
        // Normalized on the way out as well as on the way in, since the profile to save need not
        // have come from loadProfiles.
        const ActionDefinition action = normalizeLegacyActionDefinition(original);
        // Text from outside may carry broken UTF-8; a save must not fail over it.
        const std::string payload = action.payload.dump(-1, ' ', false, Json::error_handler_t::replace);
        insert.reset();
        // If two actions share an id, the later one updates the row of the earlier and takes over
        // its sort_order, so the last one wins.
        insert
            .bindAll(action.id, profile.id, action.label, action.subtitle, name(action.kind), action.iconCodePoint,
                     action.accentValue, action.isEnabled, payload, sortOrder++, action.onDoubleTapActionId,
                     action.onLongPressActionId, action.onSwipeUpActionId, action.onSwipeDownActionId,
                     action.onSwipeLeftActionId, action.onSwipeRightActionId, action.imagePath, action.rivePath,
                     name(action.hapticPattern))
            .run();
    }
}

// Removes unreadable action rows too: they are kept only for as long as their profile exists. An
// unknown id changes nothing.
void HostStore::deleteProfile(const std::string &id)
{
    sqlite::Transaction transaction(m_connection);
    m_connection.prepare("DELETE FROM actions WHERE profile_id = ?").bindAll(id).run();
    m_connection.prepare("DELETE FROM profiles WHERE id = ?").bindAll(id).run();
    transaction.commit();
    m_keptActionRows.erase(id);
}

std::vector<Device> HostStore::loadDevices()
{
    std::vector<Device> devices;
    // Starts afresh, so the list describes the latest load only and a second load does not add the
    // same ids again.
    m_unreadableDeviceIds.clear();
    sqlite::Statement rows = m_connection.prepare(selectDevices);
    while (rows.step()) {
        const RowReader row(rows);
        try {
            devices.push_back(readDevice(row));
        } catch (const UnreadableRow &error) {
            // shown does not throw, whatever the key column holds, so the handler can name the row
            // even when the id itself is what failed.
            logSkipped("device", "id=" + row.shown(0), error.what());
            m_unreadableDeviceIds.push_back(row.shown(0));
        }
    }
    return devices;
}

// Returns the profiles in rowid order, each with its actions. A profile row that cannot be read is
// left out together with its actions, whose rows are not looked at and stay in the file.
std::vector<Profile> HostStore::loadProfiles()
{
    // All profile rows first: a re-save below replaces rows of the table being read.
    std::vector<Profile> profiles;
    {
        sqlite::Statement rows = m_connection.prepare(selectProfiles);
        while (rows.step()) {
            const RowReader row(rows);
            try {
                profiles.push_back(readProfileFields(row));
            } catch (const UnreadableRow &error) {
                logSkipped("profile", "id=" + row.shown(0), error.what());
            }
        }
    }

    // Rebuilt from the rows about to be read. If the profile query above throws, the earlier notes
    // are still in place.
    m_keptActionRows.clear();
    sqlite::Statement actionRows = m_connection.prepare(selectActions);
    for (Profile &profile : profiles) {
        bool hasLegacyKind = false;
        bool hasSkippedRow = false;
        actionRows.reset();
        actionRows.bindAll(profile.id);
        while (actionRows.step()) {
            const RowReader row(actionRows);
            try {
                // Tested on the raw column before readAction, whose result is already normalized
                // and no longer tells which kind was stored.
                hasLegacyKind = hasLegacyKind || row.textOr(3, "") == name(ActionKind::volumeKnob);
                profile.actions.push_back(readAction(row));
            } catch (const UnreadableRow &error) {
                logSkipped("action",
                           "profile_id=" + profile.id + ", id=" + row.shown(0) + ", sort_order=" + row.shown(17),
                           error.what());
                // The slot is the list's size before the placeholder is added, hence the
                // placeholder's index. If the third row is the bad one, two actions precede it and
                // the slot is 2.
                m_keptActionRows[profile.id].push_back(
                    KeptRow{.rowid = actionRows.integer(18), .id = row.shown(0), .slot = profile.actions.size()});
                profile.actions.push_back(emptySlot(profile.actions.size()));
                hasSkippedRow = true;
            }
        }

        // Earlier kinds are rewritten at once, so the file holds only current ones. A profile
        // with a skipped row is not rewritten here: that would replace the row on our own
        // initiative; the next save of the profile does it.
        if (hasLegacyKind && !hasSkippedRow) {
            // The profile in memory is already normalized and usable, so a failed rewrite is only
            // logged. The old kind stays in the file and the next load tries again.
            try {
                saveProfile(profile);
            } catch (const DatabaseError &error) {
                logLine("Host",
                        "Could not re-save profile " + profile.id + " with its volume actions: " + error.what());
            }
        }
    }
    return profiles;
}

} // namespace bruneld
