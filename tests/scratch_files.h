#include "support/scratch_files.h"  // IWYU pragma: export
