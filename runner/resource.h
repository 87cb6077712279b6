// Resource ids of bruneld.rc.
#define IDI_MAIN_ICON 101
