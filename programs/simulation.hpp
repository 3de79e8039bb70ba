// The simulation road of the main-program template, for a model program and its generated code:
// the step service the generated sequencer calls, the generated backsolve it registers, and the
// road's routines the template calls. They live in simulation/, one concern a file.
#pragma once

#include "simulation/accumulation.hpp"
#include "simulation/accuracy.hpp"
#include "simulation/levels_results.hpp"
#include "simulation/newton_errors.hpp"
#include "simulation/result_files.hpp"
#include "simulation/road.hpp"
#include "simulation/road_setup.hpp"
#include "simulation/run_reports.hpp"
#include "simulation/servant_exchange.hpp"
#include "simulation/step_service.hpp"
#include "simulation/value_indices.hpp"
