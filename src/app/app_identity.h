#pragma once

// The name the desktop knows the program by: its desktop entry, metainfo and icon are installed
// under it (the install rules use the same name), and on Wayland the window is matched by it.
inline constexpr char kAppId[] = "org.zarnmap.ZarnMap";
// The X11 window class, the application's name; the desktop entry's StartupWMClass.
inline constexpr char kWindowClass[] = "ZarnMap";
