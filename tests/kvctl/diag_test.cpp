#include "kvctl/e2e.h"
