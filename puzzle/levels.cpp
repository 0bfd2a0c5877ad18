#include "puzzle/levels.h"
