#pragma once
// Load vectors, events, cross-sections and the shared functions of the simulation core.
#include "core/binomial_table.h"
#include "core/date_time.h"
#include "core/events.h"
#include "core/load_vector.h"
#include "core/parameter_array.h"
#include "core/profile.h"
#include "core/reciprocal.h"
#include "core/state.h"
#include "core/text_utils.h"
#include "core/vektor.h"
#include "core/water_chemistry.h"
