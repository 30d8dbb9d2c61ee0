#include "common/text_forms.h"
