#pragma once

// The reads that the Dashboard and the Reports screen leave until after their first paint wait
// kAfterFirstPaintMs (see there).
#include "ui/shell/delay.h"
