// The simulation road's set-up and sizing (see road_setup.hpp).
#include "simulation/road_setup.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "closure/solution_records.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "linearsolution/work_records.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxmnz.hpp"
#include "memory/model_sizes.hpp"
#include "memory/psimmod1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/bcv_file.hpp"
#include "modeltables/condensed_layout.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/coefficient_work_files.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/vt_words.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

void refuse_model_features(const axs_contents& a) {
    // A model that contains complementarities runs an approximate and an accurate complementarity
    // calculation that switch the complementarities' states between steps: not done here.
    if (a.numcp > 0)
        not_here("the approximate and accurate complementarity runs of a model that contains complementarities",
                 "Complementarities");
    if (a.pgdost) not_here("models with subtotal statements in the model", "PGDOST");
    if ((a.pgdoeq || a.numvc > 0 || a.numeq > 0) && !a.pgdsim)
        not_here("models with equations that are not simulated", "Model with equations");
}

void read_update_table(std::int32_t axtun, std::int32_t numud, std::string& errmes) {
    kd::allud(std::max(numud, 1), errmes);
    if (numud <= 0) {
        kd::alludcvi(1, errmes);
        return;
    }
    std::string lname;
    vt::array1<std::string> tp(numud, std::string());
    getcvc(axtun, "UDTP", tp, numud, 1, numud, 1, lname, errmes);
    vt::array1<std::int32_t> lc(numud, 0), nc(numud, 0), cp(numud, 0);
    getimc(axtun, "UDLC", lc, numud, 1, numud, 1, lname, errmes);
    getimc(axtun, "UDNC", nc, numud, 1, numud, 1, lname, errmes);
    getimc(axtun, "UDCP", cp, numud, 1, numud, 1, lname, errmes);
    std::int32_t total = 0;
    for (std::int32_t u = 1; u <= numud; ++u) total += std::max(nc(u), 0);
    kd::alludcvi(std::max(total, 1), errmes);
    kd::dimudcvi = std::max(total, 1);
    if (total > 0) {
        vt::array1<std::int32_t> cv(total, 0);
        getimc(axtun, "UDCV", cv, total, 1, total, 1, lname, errmes);
        for (std::int32_t k = 1; k <= total; ++k) {
            check_table_number("UDCV", k, cv(k), "a variable number", 1, kd::numvc, "KXPROG");
            kd::udcvi(k) = cv(k);
        }
    }
    for (std::int32_t u = 1; u <= numud; ++u) {
        kd::udtp(u) = tp(u).empty() ? ' ' : tp(u)[0];
        kd::udlscn(u) = lc(u);
        kd::udncvi(u) = nc(u);
        kd::udcvip(u) = cp(u);
        check_table_number("UDLC", u, lc(u), "a coefficient number", 1, kd::numcs, "KXPROG");
        // The update's variables, UDNC of them from this place on, lie within UDCV.
        check_table_number("UDCP", u, cp(u), "a place in UDCV", 1, std::int64_t{total} - nc(u) + 1, "KXPROG");
    }
}

void refuse_run_features(const kxondf_args& f, bool master, bool usenwt) {
    switch (f.method) {
    case solution_method::path: not_here("path simulations", "Path method"); break;
    case solution_method::euler:
    case solution_method::midpoint:
    case solution_method::gragg: break;
    }
    (void)master;
    // Subtotals need the step's own right-hand sides from the equations of every step. Either
    // refusal is the Command file's doing: a user error, not a fault of the program.
    if (f.nsubto > 0 && f.usoebc) {
        say("\\\\n %% Subtotals need the equations of every step: they cannot be worked out from an\\\\n"
            "   Equations file that is reused (\"use equations file\").");
        stop("E-Subtotals and reusing old Eq file not compatible", termination::user_err_id);
    }
    // Newton's method from the run options or from "method = newton".
    const bool newton = usenwt || f.usenwt;
    if (f.nsubto > 0 && newton) {
        say("\\\\n %% Subtotals cannot be worked out with Newton's method.");
        stop("E-Subtotals and Newton's method not compatible", termination::user_err_id);
    }
}

void sets_from_slc_file(std::string& errmes) {
    kxload_bcv_tables(errmes);
}

namespace {

// The number of variables an Equations file lists; -1 when it lists none its readers would take
// (they then say so).
std::int64_t variables_listed(std::int32_t u, std::string& errmes) {
    std::string form;
    vtrew(u, errmes);
    vtflwt("rd", u, form, errmes);
    if (form == "ha") {
        if (!har_files::file_has_header(u, "VARS")) return -1;
        std::vector<std::int32_t> dims;
        vt_header_interface::get_header_info(u, "VARS", std::nullopt, nullptr, &dims);
        return dims.empty() ? -1 : dims[0];
    }
    bool found = false;
    std::string tag(4, ' ');
    vtrew(u, errmes);
    psfils(u, "VARS", tag, found, errmes);
    std::string rec;
    if (!found || !linsol_records::read_record("KXSIMS", u, rec, 12, errmes)) return -1;
    std::int32_t count = 0;
    std::memcpy(&count, rec.data() + 4, sizeof count);
    return count;
}

// The stop for an Equations file whose variables are not the model's.
void another_models_equations_file(std::int32_t u, std::string& errmes) {
    say("\\\\n %% The Equations file being used is not from this model:\\\\n   its variables are not the "
        "variables of this model.");
    say(" The Equations file is");
    vtiefn(0, u, " ", errmes);
    stop("E-Equations file of another model", termination::user_err_id);
}

}  // namespace

void check_equations_file(std::string& errmes) {
    // The Equations file is read from its start again by the first step.
    const std::int32_t u = kxun1::eqsun;
    const std::int32_t ncv = qrinc1::numcvc;
    if (const std::int64_t listed = variables_listed(u, errmes); listed >= 0 && listed != ncv)
        another_models_equations_file(u, errmes);
    vtrew(u, errmes);
    std::string readtype;
    solution_records::equations_counts n;
    vt::array1<std::string> var(std::max(ncv, 1), std::string());
    vt::array1<std::int32_t> ncomp(std::max(ncv, 1), 0);
    rdneq(u, false, readtype, std::max(ncv, 1), "NUMCVC", n, var, ncomp, errmes);
    vtrew(u, errmes);
    for (std::int32_t v = 1; v <= std::min(n.nvar, ncv); ++v)
        if (!vt::equal_nocase_trimmed(var(v), std::string(vt::trim_right(qrinc1::cvcnam(v)))))
            another_models_equations_file(u, errmes);
    bool same = n.nvar == ncv && n.nequat == qrinc1::totrow && n.totcol == qrinc1::totcol;
    for (std::int32_t v = 1; same && v <= ncv; ++v) same = ncomp(v) == qrinc1::cvcncp(v);
    if (!same) {
        say("\\\\n Is count mismatch between some features of the\\\\n  Equations file being used and the Auxiliary "
            "files.");
        say(" The Equations file is");
        vtiefn(0, u, " ", errmes);
        stop("E-Count mismatch of the Equations file", termination::user_err_id);
    }
    // The nonzero storage holds at least twice the matrix of the file.
    const std::int64_t want64 = std::max<std::int64_t>({2 * n.totnz, kxstmnz::stmnz, kxstmnz::stmnz1, 1000});
    if (want64 > std::numeric_limits<std::int32_t>::max()) stop("E-Equations file too large", termination::user_err_id);
    const auto want = static_cast<std::int32_t>(want64);
    C.file_nz = want;
    std::string e;
    kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", want, want, e);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
    znnz2::minnz = std::max(znnz2::minnz, kxmnz::mmnz);
    znnz2::minnz1 = std::max(znnz2::minnz1, kxmnz::mmnz1);
}

void coefficients_from_slc_file(std::string& errmes) {
    bool uwkop = false;
    kxrwcv('r', 'b', kxun1::bcvun, kxbas1::bcvfil, 1, 1, uwkop, false, errmes);
    clfile(kxun1::bcvun, "keep", errmes);
    kxlg1::bcvop = false;
}

std::int32_t calculations(const kxondf_args& f) {
    return f.nmstsl > 1 ? f.nmstsl + 1 : 1;
}

std::int32_t passes(const kxondf_args& f, std::int32_t k) {
    if (k > f.nmstsl) return 1;
    return passes_per_calculation(f.method, f.mstsl(k));
}

void size_after_preliminary_pass(std::string& errmes) {
    // The condensed layout: components of each variable and equation, the columns before each
    // variable and the rows before each equation.
    std::int32_t totcol = 0, totrow = 0;
    kxpreq(kd::numvc, kd::vcnind, kd::vcpgch, kd::ncp, kd::vcstat, qrinc1::dvcstn, qrinc1::vcstn, kd::numeq,
           kd::eqnind, kd::eqpgch, kd::neq, kd::eqstat, kd::deqstn, kd::eqstn, kd::mmnst, kd::ssz,
           std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), kd::colbf, totcol,
           kd::rowbf, totrow, errmes);
    qrinc1::totcol = totcol;
    qrinc1::totrow = totrow;
    // The names and sizes of the condensed variables, and of those condensed or backsolved.
    kxcvc("c", kd::numvc, kd::vcnam, kd::ncp, kd::vcstat, qrinc1::numcvc, qrinc1::cvcnam, qrinc1::cvcncp, errmes);
    kxcvc("b", kd::numvc, kd::vcnam, kd::ncp, kd::vcstat, qrinc1::numbvc, qrinc1::bvcnam, qrinc1::bvcncp, errmes);
    condensed_vars.clear();
    for (std::int32_t v = 1; v <= kd::numvc; ++v) {
        if (kd::vcstat(v) == 'B') not_here("variables of the second backsolved kind", "Backsolving");
        if (condensed(v)) condensed_vars.push_back(v);
    }

    // One right-hand side per subtotal statement besides the cumulative one.
    qrinc5::mmsbt = qrinc5::nsubto = std::max(run.files->nsubto, 0);
    qrinc5::dmstsl = std::max(run.files->nmstsl, 1);
    C = closure_state{};
    newton_errors.clear();
}

// Set-up: the Newton variable "$del_Newton" among the variables of a model with equations. A
// run by Newton's method stops without it; a run without Newton's method then reports no Newton
// errors. Found, it takes its part in every closure, and a report of the Newton errors after the
// simulation wants post-simulation pass 1.
void find_newton_variable(bool equations, bool usenwt) {
    std::string errmes;
    delnewtl::delnewtl[0] = false;
    delnewtl::delnewti = -1;
    if (equations) {
        bool found = false;
        std::int32_t number = 0;
        gicfd(solution_records::newton_variable, kd::numvc, kd::vcnam, 1, kd::numvc, found, number, errmes);
        delnewtl::delnewtl[0] = found;
        if (found) delnewtl::delnewti = number;
    }
    if (delnewtl::delnewtl[0]) {
        if (newtrptlog::rnwterrend) psimmod1::dopostsimpass1 = true;
        return;
    }
    if (usenwt) {
        say("\\\\n %% The Newton variable \"$del_Newton\" is not in the model.\\\\n   Did you use option NWT when "
            "you ran KELDO?");
        vtmanref::manreftt("vtd3.7.5", "[See section 7.5 of VTD-3.]", errmes);
        stop("E-Newton variable not found", termination::user_err_id);
    }
    newtrptlog::rnwterrinit = newtrptlog::rnwterrsubint = newtrptlog::rnwterrend = newtrptlog::rnwterrall =
        false;
}

}  // namespace model_program::simulation
