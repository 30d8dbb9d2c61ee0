#pragma once
// The program's look: the Fusion style and one application style sheet, generated from the
// palette's names (palette.h) and the type scale (type_scale.h). Widgets never set a style sheet
// of their own; they carry properties that the sheet's selectors match:
//   fg / bg = a palette name     text and background colour (set_colours, make_label, paint_background)
//   look = "plain"               a flat button in its own colours, greyed when disabled (make_button)
//   look = "panel_title"         the title strip of a panel (build_panel)
//   themed = true                the theme's blue button (make_themed_button)
//   screen_frame = true          a screen frame's background
//   panel_frame / panel_content / field_frame = true   the white boxes of build_panel and render_field
//   card = true                  a white card with a thin grey border (make_card)
// A screen folder whose widgets need rules of their own gives a function returning them (built
// from palette names, selectors scoped by object name or property); the main window adds it to
// the sheet through its screen table.

#include <QString>
#include <QStringList>

// Sets it all on the running application, with `folder_rules` after the shell's own rules. Done
// once the main window is built, never before, so the sign-in window keeps the default look.
void apply_theme(const QStringList& folder_rules = {});

// The shell's rules: themed widget kinds, shared blocks and the palette's colour properties.
QString theme_style_sheet();

// Row height of every list view.
inline constexpr int kListRowHeight = 35;
