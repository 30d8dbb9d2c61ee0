#pragma once
// The program's named colours. Screens use these names wherever the same role applies and
// give a hex value of their own only for a colour that belongs to that screen alone.

namespace palette {

// Main window and sign-in
inline constexpr const char* dark_base = "#0f1923";     // sidebar, sign-in window, dark headers
inline constexpr const char* accent = "#00d4aa";        // brand icon, marked strip, role line, clock
inline constexpr const char* navy = "#1a2744";          // sign-in card, Reports header
inline constexpr const char* hovered_item = "#1e2d3d";  // hovered navigation item; separator lines
inline constexpr const char* separator = "#1e2d3d";
inline constexpr const char* marked_item = "#1a3a4a";
inline constexpr const char* muted_on_dark = "#8da4b5";
inline constexpr const char* dim_on_dark = "#4a6375";
inline constexpr const char* sidebar_bottom = "#0a1219";

// Content
inline constexpr const char* screen_background = "#f4f6f9";   // screen frames, notebooks, scroll areas
inline constexpr const char* content_background = "#f0f4f8";  // content area, Dashboard body
inline constexpr const char* primary = "#3498db";  // themed buttons, list selection, selected tab text
inline constexpr const char* primary_active = "#2980b9";
inline constexpr const char* heading_background = "#f8f9fa";
inline constexpr const char* dark_text = "#2c3e50";
inline constexpr const char* tab_background = "#ecf0f1";
inline constexpr const char* border_grey = "#d2d6de";
inline constexpr const char* caption_grey = "#7f8c8d";
inline constexpr const char* white = "white";

// Colours several screens share
inline constexpr const char* slate = "#1f2d3d";  // dark buttons and strips
inline constexpr const char* slate_header = "#34495e";
inline constexpr const char* label_grey = "#4b5563";  // field labels
inline constexpr const char* success = "#27ae60";     // "P", save buttons, good outcomes
inline constexpr const char* danger = "#e74c3c";      // "A", delete buttons, failures
inline constexpr const char* warning = "#f39c12";     // "L", clear buttons
inline constexpr const char* purple = "#8e44ad";

// Attendance statuses in lists: row background and text
inline constexpr const char* present_row = "#eafaf1";
inline constexpr const char* present_text = "#1e8449";
inline constexpr const char* absent_row = "#fdedec";
inline constexpr const char* absent_text = "#b03a2e";
inline constexpr const char* late_row = "#fef9e7";
inline constexpr const char* late_text = "#b7770d";

}  // namespace palette
