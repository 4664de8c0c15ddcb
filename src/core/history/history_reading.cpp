#include "core/history/history_reading.h"
