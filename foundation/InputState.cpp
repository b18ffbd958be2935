/*
 * Defines the one shared set of input words, starting at zero.
 */
#include "foundation/InputState.h"

InputStateWords InputState;
