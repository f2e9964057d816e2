#include "../vn.h"
