#pragma once

// Delay of the reads that the Dashboard and the Reports screen leave until after their first paint.
// A real timer, not a zero one: Qt runs a zero-time call as a posted event, which would come before
// the screen's own paint request; a timer comes after it.
inline constexpr int kAfterFirstPaintMs = 1;
