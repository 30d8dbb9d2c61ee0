#pragma once
// The program's named colours: the only place a colour value is written. Screens name these;
// the application style sheet is generated from them, and every name also exists as a colour
// property rule (`fg`, `bg`: see theme.h), so a label or frame takes a palette colour by name.
//
// One line per colour: X(name, value).

#include <string_view>

#define ORVINTA_PALETTE(X)                                                                 \
  /* Main window and sign-in */                                                            \
  X(dark_base, "#0f1923")    /* sidebar, sign-in window, dark headers */                   \
  X(accent, "#00d4aa")       /* brand icon, marked strip, role line, clock */              \
  X(navy, "#1a2744")         /* sign-in card, Reports header */                            \
  X(hovered_item, "#1e2d3d") /* hovered navigation item */                                 \
  X(separator, "#1e2d3d")    /* separator lines on dark */                                 \
  X(marked_item, "#1a3a4a")                                                                \
  X(muted_on_dark, "#8da4b5")                                                              \
  X(dim_on_dark, "#4a6375")                                                                \
  X(sidebar_bottom, "#0a1219")                                                             \
  /* Content */                                                                            \
  X(screen_background, "#f4f6f9")  /* screen frames, notebooks, scroll areas */            \
  X(content_background, "#f0f4f8") /* content area, Dashboard body */                      \
  X(primary, "#3498db")            /* themed buttons, list selection, selected tab text */ \
  X(primary_active, "#2980b9")                                                             \
  X(heading_background, "#f8f9fa")                                                         \
  X(dark_text, "#2c3e50")                                                                  \
  X(tab_background, "#ecf0f1")                                                             \
  X(border_grey, "#d2d6de")                                                                \
  X(caption_grey, "#7f8c8d")                                                               \
  X(white, "white")                                                                        \
  X(black, "black")                                                                        \
  X(red, "red")                     /* the Received amount of Fee Collection */            \
  X(disabled_background, "#95a5a6") /* disabled buttons; grey captions on navy */          \
  X(disabled_text, "#d5dbdb")                                                              \
  /* Colours several screens share */                                                      \
  X(slate, "#1f2d3d") /* dark buttons and strips */                                        \
  X(slate_header, "#34495e")                                                               \
  X(label_grey, "#4b5563") /* field labels */                                              \
  X(success, "#27ae60")    /* "P", save buttons, good outcomes */                          \
  X(danger, "#e74c3c")     /* "A", delete buttons, failures */                             \
  X(danger_dark, "#c0392b")                                                                \
  X(warning, "#f39c12") /* "L", clear buttons */                                           \
  X(purple, "#8e44ad")                                                                     \
  X(purple_tint, "#f4ecff")                                                                \
  X(bright_blue, "#0984e3") /* figures, charts and bar buttons */                          \
  X(blue_tint, "#e8f4fd")                                                                  \
  X(mint, "#00b894")                                                                       \
  X(mint_tint, "#e8fdf8")                                                                  \
  X(orange, "#e67e22")                                                                     \
  X(orange_tint, "#fef5ec")                                                                \
  X(teal, "#16a085")                                                                       \
  X(teal_tint, "#e8f8f5")                                                                  \
  X(violet, "#6c5ce7")                                                                     \
  X(green_teal, "#20c997")                                                                 \
  X(navy_divider, "#2d3d5a")                                                               \
  X(placeholder_grey, "#adb5bd")                                                           \
  X(code_text, "#a6e3a1") /* SQL preview */                                                \
  X(code_background, "#1e1e2e")                                                            \
  /* Attendance statuses in lists: row background and text */                              \
  X(present_row, "#eafaf1")                                                                \
  X(present_text, "#1e8449")                                                               \
  X(absent_row, "#fdedec")                                                                 \
  X(absent_text, "#b03a2e")                                                                \
  X(late_row, "#fef9e7")                                                                   \
  X(late_text, "#b7770d")

namespace palette {

#define ORVINTA_PALETTE_CONSTANT(name, value) inline constexpr const char* name = value;
ORVINTA_PALETTE(ORVINTA_PALETTE_CONSTANT)
#undef ORVINTA_PALETTE_CONSTANT

struct Named {
  const char* name;
  const char* value;
};

// Every colour with its name, in the order above (the first name of a value comes first).
#define ORVINTA_PALETTE_ENTRY(name, value) Named{#name, value},
inline constexpr Named all[] = {ORVINTA_PALETTE(ORVINTA_PALETTE_ENTRY)};
#undef ORVINTA_PALETTE_ENTRY

// The name of a colour value ("#00d4aa" -> "accent"); null when the palette has no such value.
constexpr const char* name_of(std::string_view value) {
  for (const Named& colour : all)
    if (value == colour.value) return colour.name;
  return nullptr;
}

}  // namespace palette
