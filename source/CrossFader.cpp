#include "CrossFader.h"

// CrossFader is small enough to live in its header, where the engine inlines it.
