/*
 * Maps icon code points to entries of a fixed, compiled-in table and icon styles to font family
 * names. A lookup goes through a hash map that points into the table, and a code point without an
 * entry yields a separate fallback icon instead of an error. To draw a result, the code point has
 * to be paired with the font family of the same entry's style, because each style has its own
 * font. Nothing here changes after the map is built, and the references and views handed out stay
 * valid for the whole run.
 */
#include "shared/media/material_icons.h"

#include <iterator>
#include <unordered_map>

namespace bruneld {

namespace {

// Kept outside the table, so it is neither listed by materialIconTable() nor counted by the size
// check. Its own code point, 0xf4c7, has no table entry either; looking that number up still gives
// this icon, but only by way of the miss path. Giving 0xf4c7 a row of its own would make the
// lookup return that row's object instead of this one, and a comparison by address with the
// fallback would then fail.
constexpr MaterialIcon fallbackIcon{0xf4c7, "now_widgets_outlined", "now_widgets", MaterialIconStyle::outlined};

// Every icon that the seed workspace, the templates, the key-logic presets and the editor assign
// is here; the rest are common choices for deck tiles.
constexpr MaterialIcon icons[] = {
    {0xe037, "ac_unit", "ac_unit", MaterialIconStyle::filled},
    {0xee35, "account_circle_outlined", "account_circle", MaterialIconStyle::outlined},
    {0xee36, "account_tree_outlined", "account_tree", MaterialIconStyle::outlined},
    {0xe047, "add", "add", MaterialIconStyle::filled},
    {0xe04b, "add_box", "add_box", MaterialIconStyle::filled},
    {0xf537, "add_rounded", "add", MaterialIconStyle::rounded},
    {0xe061, "adjust", "adjust", MaterialIconStyle::filled},
    {0xe06d, "airplane_ticket", "airplane_ticket", MaterialIconStyle::filled},
    {0xee67, "album_outlined", "album", MaterialIconStyle::outlined},
    {0xf55c, "all_inclusive_rounded", "all_inclusive", MaterialIconStyle::rounded},
    {0xf55e, "alt_route_rounded", "alt_route", MaterialIconStyle::rounded},
    {0xee77, "animation_outlined", "animation", MaterialIconStyle::outlined},
    {0xf564, "animation_rounded", "animation", MaterialIconStyle::rounded},
    {0xe092, "arrow_back", "arrow_back", MaterialIconStyle::filled},
    {0xe097, "arrow_downward", "arrow_downward", MaterialIconStyle::filled},
    {0xe09b, "arrow_forward", "arrow_forward", MaterialIconStyle::filled},
    {0xe0a0, "arrow_upward", "arrow_upward", MaterialIconStyle::filled},
    {0xe0a3, "aspect_ratio", "aspect_ratio", MaterialIconStyle::filled},
    {0xe0b1, "attach_file", "attach_file", MaterialIconStyle::filled},
    {0xf05bf, "audio_file_outlined", "audio_file", MaterialIconStyle::outlined},
    {0xe0b6, "audiotrack", "audiotrack", MaterialIconStyle::filled},
    {0xe0b7, "auto_awesome", "auto_awesome", MaterialIconStyle::filled},
    {0xeeab, "auto_fix_high_outlined", "auto_fix_high", MaterialIconStyle::outlined},
    {0xf05c0, "back_hand_outlined", "back_hand", MaterialIconStyle::outlined},
    {0xe0c5, "backspace", "backspace", MaterialIconStyle::filled},
    {0xe0d2, "battery_full", "battery_full", MaterialIconStyle::filled},
    {0xe0db, "bedtime", "bedtime", MaterialIconStyle::filled},
    {0xe0e4, "bluetooth", "bluetooth", MaterialIconStyle::filled},
    {0xeed7, "bluetooth_outlined", "bluetooth", MaterialIconStyle::outlined},
    {0xe0ee, "bolt", "bolt", MaterialIconStyle::filled},
    {0xe0f1, "bookmark", "bookmark", MaterialIconStyle::filled},
    {0xe10d, "brightness_high", "brightness_high", MaterialIconStyle::filled},
    {0xe10e, "brightness_low", "brightness_low", MaterialIconStyle::filled},
    {0xe113, "brush", "brush", MaterialIconStyle::filled},
    {0xef02, "brush_outlined", "brush", MaterialIconStyle::outlined},
    {0xe115, "bug_report", "bug_report", MaterialIconStyle::filled},
    {0xe116, "build", "build", MaterialIconStyle::filled},
    {0xef10, "calculate_outlined", "calculate", MaterialIconStyle::outlined},
    {0xe122, "calendar_today", "calendar_today", MaterialIconStyle::filled},
    {0xe126, "call", "call", MaterialIconStyle::filled},
    {0xe130, "camera_alt", "camera_alt", MaterialIconStyle::filled},
    {0xe138, "campaign", "campaign", MaterialIconStyle::filled},
    {0xef28, "cancel_outlined", "cancel", MaterialIconStyle::outlined},
    {0xe144, "cast", "cast", MaterialIconStyle::filled},
    {0xe153, "chat", "chat", MaterialIconStyle::filled},
    {0xe156, "check", "check", MaterialIconStyle::filled},
    {0xe157, "check_box", "check_box", MaterialIconStyle::filled},
    {0xe158, "check_box_outline_blank", "check_box_outline_blank", MaterialIconStyle::filled},
    {0xe159, "check_circle", "check_circle", MaterialIconStyle::filled},
    {0xe15a, "check_circle_outline", "check_circle_outline", MaterialIconStyle::filled},
    {0xf636, "check_rounded", "check", MaterialIconStyle::rounded},
    {0xe15e, "chevron_left", "chevron_left", MaterialIconStyle::filled},
    {0xf63a, "chevron_left_rounded", "chevron_left", MaterialIconStyle::rounded},
    {0xe15f, "chevron_right", "chevron_right", MaterialIconStyle::filled},
    {0xf63b, "chevron_right_rounded", "chevron_right", MaterialIconStyle::rounded},
    {0xe169, "clear_all", "clear_all", MaterialIconStyle::filled},
    {0xe16a, "close", "close", MaterialIconStyle::filled},
    {0xf647, "close_rounded", "close", MaterialIconStyle::rounded},
    {0xef62, "cloud_outlined", "cloud", MaterialIconStyle::outlined},
    {0xe175, "cloud_upload", "cloud_upload", MaterialIconStyle::filled},
    {0xe176, "code", "code", MaterialIconStyle::filled},
    {0xe178, "coffee", "coffee", MaterialIconStyle::filled},
    {0xe185, "computer", "computer", MaterialIconStyle::filled},
    {0xef7f, "content_copy_outlined", "content_copy", MaterialIconStyle::outlined},
    {0xe191, "content_cut", "content_cut", MaterialIconStyle::filled},
    {0xe192, "content_paste", "content_paste", MaterialIconStyle::filled},
    {0xef83, "control_camera_outlined", "control_camera", MaterialIconStyle::outlined},
    {0xe1b0, "dark_mode", "dark_mode", MaterialIconStyle::filled},
    {0xe1b2, "dashboard_customize", "dashboard_customize", MaterialIconStyle::filled},
    {0xefa0, "dashboard_customize_outlined", "dashboard_customize", MaterialIconStyle::outlined},
    {0xf68d, "dashboard_customize_rounded", "dashboard_customize", MaterialIconStyle::rounded},
    {0xe1b9, "delete", "delete", MaterialIconStyle::filled},
    {0xe1ba, "delete_forever", "delete_forever", MaterialIconStyle::filled},
    {0xe1bb, "delete_outline", "delete_outline", MaterialIconStyle::filled},
    {0xefaa, "delete_outlined", "delete", MaterialIconStyle::outlined},
    {0xe1c3, "desktop_windows", "desktop_windows", MaterialIconStyle::filled},
    {0xe1c7, "developer_mode", "developer_mode", MaterialIconStyle::filled},
    {0xe1e5, "dns", "dns", MaterialIconStyle::filled},
    {0xe1f6, "done", "done", MaterialIconStyle::filled},
    {0xe1f7, "done_all", "done_all", MaterialIconStyle::filled},
    {0xf6d4, "done_rounded", "done", MaterialIconStyle::rounded},
    {0xe201, "download", "download", MaterialIconStyle::filled},
    {0xe202, "download_done", "download_done", MaterialIconStyle::filled},
    {0xeff2, "download_outlined", "download", MaterialIconStyle::outlined},
    {0xe207, "drag_indicator", "drag_indicator", MaterialIconStyle::filled},
    {0xe216, "east", "east", MaterialIconStyle::filled},
    {0xe21a, "edit", "edit", MaterialIconStyle::filled},
    {0xf05f0, "edit_note_outlined", "edit_note", MaterialIconStyle::outlined},
    {0xf00d, "edit_outlined", "edit", MaterialIconStyle::outlined},
    {0xe221, "eject", "eject", MaterialIconStyle::filled},
    {0xe22a, "email", "email", MaterialIconStyle::filled},
    {0xe22b, "emoji_emotions", "emoji_emotions", MaterialIconStyle::filled},
    {0xe236, "equalizer", "equalizer", MaterialIconStyle::filled},
    {0xe23e, "event", "event", MaterialIconStyle::filled},
    {0xe248, "explore", "explore", MaterialIconStyle::filled},
    {0xe250, "extension", "extension", MaterialIconStyle::filled},
    {0xe252, "face", "face", MaterialIconStyle::filled},
    {0xe258, "fast_forward", "fast_forward", MaterialIconStyle::filled},
    {0xe259, "fast_rewind", "fast_rewind", MaterialIconStyle::filled},
    {0xe25b, "favorite", "favorite", MaterialIconStyle::filled},
    {0xe265, "fiber_manual_record", "fiber_manual_record", MaterialIconStyle::filled},
    {0xe280, "filter_list", "filter_list", MaterialIconStyle::filled},
    {0xe287, "fingerprint", "fingerprint", MaterialIconStyle::filled},
    {0xe28e, "flag", "flag", MaterialIconStyle::filled},
    {0xe293, "flash_on", "flash_on", MaterialIconStyle::filled},
    {0xe297, "flight", "flight", MaterialIconStyle::filled},
    {0xe2a3, "folder", "folder", MaterialIconStyle::filled},
    {0xe2a4, "folder_open", "folder_open", MaterialIconStyle::filled},
    {0xf090, "folder_open_outlined", "folder_open", MaterialIconStyle::outlined},
    {0xf091, "folder_outlined", "folder", MaterialIconStyle::outlined},
    {0xe2a6, "folder_special", "folder_special", MaterialIconStyle::filled},
    {0xe2b8, "format_list_bulleted", "format_list_bulleted", MaterialIconStyle::filled},
    {0xe2b9, "format_list_numbered", "format_list_numbered", MaterialIconStyle::filled},
    {0xf793, "format_list_numbered_rounded", "format_list_numbered", MaterialIconStyle::rounded},
    {0xe2cb, "fullscreen", "fullscreen", MaterialIconStyle::filled},
    {0xe2cc, "fullscreen_exit", "fullscreen_exit", MaterialIconStyle::filled},
    {0xe2d0, "gamepad", "gamepad", MaterialIconStyle::filled},
    {0xe2d1, "games", "games", MaterialIconStyle::filled},
    {0xf0c1, "gesture_outlined", "gesture", MaterialIconStyle::outlined},
    {0xe2ea, "grid_view", "grid_view", MaterialIconStyle::filled},
    {0xf0ed, "headphones_outlined", "headphones", MaterialIconStyle::outlined},
    {0xe302, "headset_mic", "headset_mic", MaterialIconStyle::filled},
    {0xe309, "help", "help", MaterialIconStyle::filled},
    {0xe310, "highlight", "highlight", MaterialIconStyle::filled},
    {0xe314, "history", "history", MaterialIconStyle::filled},
    {0xe318, "home", "home", MaterialIconStyle::filled},
    {0xe325, "hourglass_empty", "hourglass_empty", MaterialIconStyle::filled},
    {0xe332, "image", "image", MaterialIconStyle::filled},
    {0xe33c, "info", "info", MaterialIconStyle::filled},
    {0xf12d, "insert_drive_file_outlined", "insert_drive_file", MaterialIconStyle::outlined},
    {0xe351, "keyboard", "keyboard", MaterialIconStyle::filled},
    {0xe353, "keyboard_arrow_down", "keyboard_arrow_down", MaterialIconStyle::filled},
    {0xe354, "keyboard_arrow_left", "keyboard_arrow_left", MaterialIconStyle::filled},
    {0xe355, "keyboard_arrow_right", "keyboard_arrow_right", MaterialIconStyle::filled},
    {0xe356, "keyboard_arrow_up", "keyboard_arrow_up", MaterialIconStyle::filled},
    {0xf8d9, "keyboard_control_rounded", "keyboard_control", MaterialIconStyle::rounded},
    {0xf0629, "keyboard_double_arrow_right_outlined", "keyboard_double_arrow_right", MaterialIconStyle::outlined},
    {0xf144, "keyboard_outlined", "keyboard", MaterialIconStyle::outlined},
    {0xe35a, "keyboard_return", "keyboard_return", MaterialIconStyle::filled},
    {0xe35b, "keyboard_tab", "keyboard_tab", MaterialIconStyle::filled},
    {0xe360, "label", "label", MaterialIconStyle::filled},
    {0xf14f, "language_outlined", "language", MaterialIconStyle::outlined},
    {0xe367, "laptop", "laptop", MaterialIconStyle::filled},
    {0xe36c, "launch", "launch", MaterialIconStyle::filled},
    {0xe36d, "layers", "layers", MaterialIconStyle::filled},
    {0xe37a, "light_mode", "light_mode", MaterialIconStyle::filled},
    {0xe37b, "lightbulb", "lightbulb", MaterialIconStyle::filled},
    {0xe380, "link", "link", MaterialIconStyle::filled},
    {0xe384, "list", "list", MaterialIconStyle::filled},
    {0xe3ae, "lock", "lock", MaterialIconStyle::filled},
    {0xe3b0, "lock_open", "lock_open", MaterialIconStyle::filled},
    {0xe3b2, "login", "login", MaterialIconStyle::filled},
    {0xe3b3, "logout", "logout", MaterialIconStyle::filled},
    {0xe3bb, "loop", "loop", MaterialIconStyle::filled},
    {0xe3c8, "map", "map", MaterialIconStyle::filled},
    {0xe3dc, "menu", "menu", MaterialIconStyle::filled},
    {0xe3e1, "mic", "mic", MaterialIconStyle::filled},
    {0xe3e5, "mic_off", "mic_off", MaterialIconStyle::filled},
    {0xe3f4, "mode_night", "mode_night", MaterialIconStyle::filled},
    {0xf1e1, "monitor_outlined", "monitor", MaterialIconStyle::outlined},
    {0xf1f1, "mouse_outlined", "mouse", MaterialIconStyle::outlined},
    {0xe40d, "movie", "movie", MaterialIconStyle::filled},
    {0xe415, "music_note", "music_note", MaterialIconStyle::filled},
    {0xe41e, "navigation", "navigation", MaterialIconStyle::filled},
    {0xe442, "north", "north", MaterialIconStyle::filled},
    {0xe44f, "notifications", "notifications", MaterialIconStyle::filled},
    {0xe45c, "open_in_new", "open_in_new", MaterialIconStyle::filled},
    {0xe46b, "palette", "palette", MaterialIconStyle::filled},
    {0xe47c, "pause", "pause", MaterialIconStyle::filled},
    {0xe47d, "pause_circle", "pause_circle", MaterialIconStyle::filled},
    {0xe486, "people", "people", MaterialIconStyle::filled},
    {0xe491, "person", "person", MaterialIconStyle::filled},
    {0xe4a3, "phone_android", "phone_android", MaterialIconStyle::filled},
    {0xe4b6, "photo_camera", "photo_camera", MaterialIconStyle::filled},
    {0xe4c6, "pin", "pin", MaterialIconStyle::filled},
    {0xe4cb, "play_arrow", "play_arrow", MaterialIconStyle::filled},
    {0xe4cc, "play_circle", "play_circle", MaterialIconStyle::filled},
    {0xe4ce, "play_circle_outline", "play_circle_outline", MaterialIconStyle::filled},
    {0xe4d4, "playlist_play", "playlist_play", MaterialIconStyle::filled},
    {0xe4e3, "power_settings_new", "power_settings_new", MaterialIconStyle::filled},
    {0xf2c6, "power_settings_new_outlined", "power_settings_new", MaterialIconStyle::outlined},
    {0xe4ea, "print", "print", MaterialIconStyle::filled},
    {0xe4f0, "public", "public", MaterialIconStyle::filled},
    {0xe4f4, "push_pin", "push_pin", MaterialIconStyle::filled},
    {0xe4fc, "queue_music", "queue_music", MaterialIconStyle::filled},
    {0xe502, "radio", "radio", MaterialIconStyle::filled},
    {0xf2f5, "redo_outlined", "redo", MaterialIconStyle::outlined},
    {0xe514, "refresh", "refresh", MaterialIconStyle::filled},
    {0xe516, "remove", "remove", MaterialIconStyle::filled},
    {0xf305, "repeat_outlined", "repeat", MaterialIconStyle::outlined},
    {0xe523, "replay", "replay", MaterialIconStyle::filled},
    {0xe531, "restart_alt", "restart_alt", MaterialIconStyle::filled},
    {0xf0653, "rocket_launch_outlined", "rocket_launch", MaterialIconStyle::outlined},
    {0xe53f, "rotate_left", "rotate_left", MaterialIconStyle::filled},
    {0xe540, "rotate_right", "rotate_right", MaterialIconStyle::filled},
    {0xf0115, "rotate_right_rounded", "rotate_right", MaterialIconStyle::rounded},
    {0xe544, "rss_feed", "rss_feed", MaterialIconStyle::filled},
    {0xf334, "save_outlined", "save", MaterialIconStyle::outlined},
    {0xe556, "schedule", "schedule", MaterialIconStyle::filled},
    {0xe562, "screenshot", "screenshot", MaterialIconStyle::filled},
    {0xf34b, "search_outlined", "search", MaterialIconStyle::outlined},
    {0xe571, "send", "send", MaterialIconStyle::filled},
    {0xf35a, "sensors_outlined", "sensors", MaterialIconStyle::outlined},
    {0xf36e, "settings_outlined", "settings", MaterialIconStyle::outlined},
    {0xe593, "share", "share", MaterialIconStyle::filled},
    {0xe59c, "shopping_cart", "shopping_cart", MaterialIconStyle::filled},
    {0xf0177, "shuffle_rounded", "shuffle", MaterialIconStyle::rounded},
    {0xf3a8, "smart_toy_outlined", "smart_toy", MaterialIconStyle::outlined},
    {0xe625, "swap_horiz", "swap_horiz", MaterialIconStyle::filled},
    {0xf01fa, "swap_horiz_rounded", "swap_horiz", MaterialIconStyle::rounded},
    {0xf41b, "tab_outlined", "tab", MaterialIconStyle::outlined},
    {0xf067d, "terminal_outlined", "terminal", MaterialIconStyle::outlined},
    {0xf42c, "text_fields_outlined", "text_fields", MaterialIconStyle::outlined},
    {0xf44a, "timer_outlined", "timer", MaterialIconStyle::outlined},
    {0xf44f, "toggle_on_outlined", "toggle_on", MaterialIconStyle::outlined},
    {0xf453, "touch_app_outlined", "touch_app", MaterialIconStyle::outlined},
    {0xf46f, "undo_outlined", "undo", MaterialIconStyle::outlined},
    {0xe6a0, "vibration", "vibration", MaterialIconStyle::filled},
    {0xf491, "view_carousel_outlined", "view_carousel", MaterialIconStyle::outlined},
    {0xf49b, "view_sidebar_outlined", "view_sidebar", MaterialIconStyle::outlined},
    {0xf0691, "view_timeline_outlined", "view_timeline", MaterialIconStyle::outlined},
    {0xe6c2, "volume_down", "volume_down", MaterialIconStyle::filled},
    {0xf4a5, "volume_down_outlined", "volume_down", MaterialIconStyle::outlined},
    {0xf4a7, "volume_off_outlined", "volume_off", MaterialIconStyle::outlined},
    {0xe6c5, "volume_up", "volume_up", MaterialIconStyle::filled},
    {0xf4a8, "volume_up_outlined", "volume_up", MaterialIconStyle::outlined},
    {0xf4cc, "wifi_outlined", "wifi", MaterialIconStyle::outlined},
    {0xe6fd, "zoom_in", "zoom_in", MaterialIconStyle::filled},
    {0xf4dc, "zoom_in_outlined", "zoom_in", MaterialIconStyle::outlined},
    {0xe6fe, "zoom_out", "zoom_out", MaterialIconStyle::filled},
    {0xf4de, "zoom_out_outlined", "zoom_out", MaterialIconStyle::outlined},
};

// Adding or removing a row means changing this number too, which makes an accidentally lost or
// pasted row a build error. It counts rows only: a mistyped code point, or two rows that share
// one, still compiles. In the second case the table would keep 231 rows while the lookup map held
// 230, and one of the two icons could be listed but never found by its number.
static_assert(std::size(icons) == 231);

} // namespace

// The span views the static array itself, so callers may keep it, and pointers to its elements,
// without copying. Entries come in the order of the rows above, which follows the second column
// alphabetically; the lookup does not depend on that order, but whoever walks the span sees it.
// One glyph may appear once per style, as "brush" does with 0xe113 filled and 0xef02 outlined, so
// the third column alone does not identify a row.
std::span<const MaterialIcon> materialIconTable()
{
    return icons;
}

// Returns the very object that materialIconForCodePoint() returns on a miss. A caller can
// therefore recognise an unknown code point by comparing addresses, or by comparing the returned
// icon's code point with the one it asked for.
const MaterialIcon &fallbackMaterialIcon()
{
    return fallbackIcon;
}

// Never fails: 0, or a number from some other icon set, gives the fallback icon, whose code point
// then differs from the one passed in. The number also settles the style, so 0xe047 finds the
// filled "add" and 0xf537 the rounded one. The parameter has to be wider than 16 bits because some
// rows lie above 0xffff; 0xf05bf, for example, takes the two UTF-16 units DB81 DDBF when it is put
// into a QString.
const MaterialIcon &materialIconForCodePoint(std::uint32_t codePoint)
{
    // Built once, on the first lookup; later entries of one number would win.
    static const auto byCodePoint = [] {
        // The map holds pointers, not copies, which works because the table has static storage and
        // outlives each call. Filling it inside a lambda lets the finished map be const. The
        // language runs the initialiser of a local static once even if several threads arrive
        // together, and later calls only read, so lookups need no lock.
        std::unordered_map<std::uint32_t, const MaterialIcon *> map;
        // The loop variable has to be a reference. With a plain "auto" the next line would store
        // the address of a loop-local copy, and the pointers in the map would dangle as soon as
        // the loop moved on.
        for (const auto &icon : icons)
            map[icon.codePoint] = &icon;
        return map;
    }();
    // A const map has no operator[], and on a non-const one that operator would insert a null
    // pointer for each unknown number, which the dereference below would then follow. With find(),
    // a miss leaves the map as it is.
    const auto it = byCodePoint.find(codePoint);
    // Both branches name existing objects of the same const type, so the expression is itself a
    // reference to one of them and no temporary is made. If a branch built an icon on the spot,
    // the function would return a reference to an object that is already gone.
    return it == byCodePoint.end() ? fallbackIcon : *it->second;
}

// Gives the family name to ask the font system for when drawing an icon of this style. A code
// point from one style's row should not be drawn with another style's family, since the rows give
// each style its own number for a glyph: "close" is 0xe16a filled but 0xf647 rounded. The views
// point at string literals, so they can be stored freely.
std::string_view materialIconFontFamily(MaterialIconStyle style)
{
    // There is no default label on purpose of the type check: without one, compilers that warn
    // about unhandled enumerators can point here when a style is added. A new style needs its own
    // case, or its icons would be given the filled family's name.
    switch (style) {
    case MaterialIconStyle::filled:
        return "Material Icons";
    case MaterialIconStyle::outlined:
        return "Material Icons Outlined";
    case MaterialIconStyle::rounded:
        // The family is called "Round" although the enumerator and the second-column names say
        // "rounded". The string has to match the font's own name, so it must not be brought into
        // line with them.
        return "Material Icons Round";
    }
    // Reached only by a value outside the three cases, such as an integer cast to the enum. It
    // keeps the function from running off its end without a return value, which would be undefined
    // behaviour, and treats such a value as filled.
    return "Material Icons";
}

} // namespace bruneld
