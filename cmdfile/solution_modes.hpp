// The modes of a simulation that the Command file settles: the solution method, and the shocks a
// pass takes under Newton's method. Each is read once where the settings are made and carried as
// its own type; what depends on the method is read from its traits, whose switch names every
// method, so that a new one fails to compile wherever it is not yet handled.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

// The solution method of the multi-step calculations. Johansen's method is a single one-step
// Euler calculation and Newton's method Euler steps with corrections (newtl::nwmeth): both are
// euler here.
enum class solution_method { euler, midpoint, gragg, path };

struct solution_method_traits {
    // The method's name as echoed ("(Method is gragg.)"), described ("[Solution method is
    // gragg. ...") and stored in files (at most 6 characters).
    std::string_view text;
    // The end of the history line of a file made by a multi-step simulation ("A 2,4,6-step
    // simulation using Gragg's method."); empty where the method has none.
    std::string_view history;
    // Passes 2 to nstep take the change over two step lengths from the values two steps back:
    // the last solution is kept (LSTSOL, the DWK file) and all step numbers share one parity.
    bool leapfrog;
    // A last pass whose result is the mean of the last step's and the one before.
    bool closing_pass;
    // A single step without a "steps =" statement; subintervals count without extrapolation.
    bool single_step;
};

constexpr solution_method_traits traits(solution_method m) {
    switch (m) {
    case solution_method::euler: return {"euler", "Euler's method.", false, false, false};
    case solution_method::midpoint: return {"midpt", "the midpoint method.", true, false, false};
    case solution_method::gragg: return {"gragg", "Gragg's method.", true, true, false};
    case solution_method::path: return {"path", "", false, false, true};
    }
    return {"euler", "Euler's method.", false, false, false};  // not reached: every method is named above
}

constexpr std::string_view method_text(solution_method m) { return traits(m).text; }

// Passes of a calculation of nstep steps (at least one step; Gragg's method adds its closing pass).
constexpr std::int32_t passes_per_calculation(solution_method m, std::int32_t nstep) {
    return std::max(nstep, std::int32_t{1}) + (traits(m).closing_pass ? 1 : 0);
}

// The shocks of a pass under Newton's method (kxnewt): the usual shocks, the usual shocks with a
// Newton correction added, or a Newton correction alone. unset is a pass no decision was made for
// (the total shocks as read).
enum class newton_shocks { unset, usual, corrected, correction_only };

// The one-letter code of each (the answers "u" and "c" of the question kxnewt asks).
constexpr char newton_code(newton_shocks n) {
    switch (n) {
    case newton_shocks::unset: return ' ';
    case newton_shocks::usual: return 'u';
    case newton_shocks::corrected: return 'c';
    case newton_shocks::correction_only: return 'n';
    }
    return ' ';  // not reached
}

// The shocks of a code ('u', 'c' or 'n'); any other code is unset.
constexpr newton_shocks newton_shocks_of(char code) {
    for (const newton_shocks n : {newton_shocks::usual, newton_shocks::corrected, newton_shocks::correction_only})
        if (newton_code(n) == code) return n;
    return newton_shocks::unset;
}

// Whether the pass reads the usual shocks (with or without a correction added).
constexpr bool takes_usual_shocks(newton_shocks n) {
    switch (n) {
    case newton_shocks::usual:
    case newton_shocks::corrected: return true;
    case newton_shocks::unset:
    case newton_shocks::correction_only: return false;
    }
    return false;  // not reached
}
