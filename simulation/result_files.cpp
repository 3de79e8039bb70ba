// The result files of a simulation (see result_files.hpp).
#include "simulation/result_files.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "closure/end_of_run.hpp"
#include "closure/solution_records.hpp"
#include "closure/subinterval_solutions.hpp"
#include "cmdfile/verbal_description.hpp"
#include "datastatements/value_writer.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "memory/kxmnz.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/kxun1.hpp"
#include "simulation/levels_results.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

// The model record and the names and sizes of the variables (what rmodel and rdvars read back):
// the condensed ones for the Equations file, every variable of the model for the Solution file.
void model_and_variables(std::int32_t u, const std::string& wt, bool every_variable, std::string& errmes) {
    wrmodel(u, wt, run.files->model, run.files->vers, run.files->modid, errmes);
    const std::int32_t nv = every_variable ? kd::numvc : qrinc1::numcvc;
    vt::array1<std::string> names(std::max(nv, 1), std::string());
    vt::array1<std::int32_t> ncomp(std::max(nv, 1), 0);
    for (std::int32_t v = 1; v <= nv; ++v) {
        names(v) = vt::pad(vt::trim_right(every_variable ? std::string(kd::vcnam(v)) : qrinc1::cvcnam(v)), 15);
        ncomp(v) = every_variable ? kd::ncp(v) : qrinc1::cvcncp(v);
    }
    wrvars(u, wt, nv, names, ncomp, errmes);
}

// Values at the result positions as the simulation results of every variable of the model (the
// Solution file's layout): condensed and backsolved variables from their positions, every other
// variable 0.
vt::array1<float> simulation_results(const result_values& r) {
    std::int64_t n = 0;
    for (std::int32_t v = 1; v <= kd::numvc; ++v) n += std::max(kd::ncp(v), 0);
    vt::array1<float> endsol(std::max(result_count(), 1), 0.0f), simres(std::max<std::int64_t>(n, 1), 0.0f);
    // The variable work store's layout is the order of the result positions.
    const std::vector<float>& in_order = r.in_order();
    for (std::size_t j = 0; j < in_order.size() && static_cast<std::int64_t>(j) < endsol.size(); ++j)
        endsol(static_cast<std::int64_t>(j + 1)) = in_order[j];
    std::string errmes;
    kxetsp(kd::numvc, kd::vcstat, kd::ncp, kd::vcwkst, endsol, n, simres, errmes);
    return simres;
}

// The records of a new Equations file after its identification headers: the model, the
// variables, the number of equations and the first step's equation matrix. The file is kept at
// the end of the run.
void write_equations_file(std::string& errmes) {
    const std::int32_t u = kxun1::eqsun;
    const std::string wt = vtbas1_variables::programeqfilewritetype;
    model_and_variables(u, wt, false, errmes);
    wrnrow(u, wt, qrinc1::totrow, errmes);
    wreqmx(u, wt, kxmnz::eqnz, kxsim_vt::eqmat.a, kxsim_vt::eqmat.irn, qrinc1::totcol, qrinc5::colptr, errmes);
    kxlg1::kpeqs = true;
}

void write_updated_files(std::string& errmes) {
    // Each file whose data are updated and that has an updated name: its headers copied, those
    // of the READs of updated coefficients from it written with their updated values. Set-up
    // made the file under a temporary name, which the opening of its own name reaches; it takes
    // its own name with the run's other new files once the run has gone well.
    const std::vector<std::int32_t> ucs = updated_coefficients();
    const auto updated = [&](std::int32_t c) { return std::find(ucs.begin(), ucs.end(), c) != ucs.end(); };
    // The values of a coefficient under a header of the updated file: the updated ones, or for a
    // coefficient not updated those of the SLC file the run started from (open on slcin).
    // A header copied from the original file keeps that file's long name (lname, "%none%" for a
    // blank one); from an SLC file it takes the coefficient's label.
    const auto put_values = [&](std::int32_t outun, const std::string& name, std::int32_t csno, std::int32_t slcin,
                                const std::string& lname) {
        // The updated values with the set and element information of the coefficient.
        if (updated(csno)) {
            kxwcuvv("uc", csno, "har", outun, name, lname, false, false, errmes);
            return;
        }
        std::int64_t n = 1;
        for (std::int32_t j = 1; j <= std::min(kd::csnind(csno), kd::mmnargs); ++j) n *= std::max(kd::csdim(csno, j), 0);
        const std::int32_t rows = kd::csnind(csno) >= 1 ? kd::csdim(csno, 1) : 1;
        const std::int32_t cols = rows > 0 ? static_cast<std::int32_t>(n / rows) : 0;
        if (n < 1 || n > std::numeric_limits<std::int32_t>::max() || static_cast<std::int64_t>(rows) * cols != n)
            stop("E-Values of header " + name + " not held", termination::prog_err_id);
        vt::array1<float> v(n, 0.0f);
        const std::string h = numbered_header("", static_cast<std::size_t>(csno), 4);
        std::string stored;
        getrmc(slcin, h, v, rows, cols, rows, cols, stored, errmes);
        putrm(outun, name, v, rows, cols, rows, cols, lname == "%none%" ? std::string() : lname, errmes);
    };
    for (std::int32_t f = 1; f <= kd::numfl; ++f) {
        if (kd::fludst(f) != 'y') continue;
        const std::string out(vt::trim(kd::afn(f, 2)));
        const std::string in(vt::trim(kd::afn(f, 1)));
        if (out.empty()) continue;
        // A run that starts from an existing SLC file has not opened its data files: the updated
        // file holds the values of every READ from the file, as the run has them.
        const bool from_storage = in.empty();
        if (from_storage && !kxrun1::usoebc) continue;
        std::int32_t inun = 0, outun = 0;
        if (!from_storage) vtuni2("new", inun, "UPDIN", errmes);
        vtuni2("new", outun, "UPDOUT", errmes);
        bool ok = false;
        if (!from_storage) {
            opflpn(inun, in, "old", "header", ok, errmes);
            if (!ok) stop("E-Unable to open file to be updated", termination::user_err_id);
        }
        opflpn(outun, out, "new", "header", ok, errmes);
        if (!ok) stop("E-Unable to open updated file", termination::user_err_id);
        std::int32_t slcin = 0;
        if (from_storage) {
            vtuni2("new", slcin, "SLCIN", errmes);
            opflpn(slcin, vt::trim(kxbas1::bcvfil), "old", "header", ok, errmes);
            if (!ok) stop("E-Could not open existing SLC file", termination::user_err_id);
            wrcref(outun, run.files->prognv, "header", errmes);
            for (std::int32_t r = 1; r <= kd::numrd; ++r) {
                if (kd::rdfln(r) != f) continue;
                const std::int32_t csno = kd::rdcsn(r);
                if (kd::cstp(csno) != 'r') {
                    say("\\\\n %% Header \"" + std::string(vt::trim(kd::rdhd(r))) +
                        "\" of the updated file holds no real values:\\\\n   start from the original data files "
                        "to write it.");
                    stop("E-Updated file needs the original data", termination::user_err_id);
                }
                put_values(outun, std::string(vt::trim(kd::rdhd(r))), csno, slcin,
                           std::string(vt::trim_right(std::string(kd::cslb(csno))).substr(0, 70)));
            }
            clfile(slcin, "keep", errmes);
            vtunit("end", slcin, errmes);
        } else {
            vt::array1<str> headers;
            har_files::get_headers_on_file(inun, headers);
            for (std::int64_t h = 1; h <= headers.size(); ++h) {
                const std::string name = headers(h).chars();
                std::int32_t csno = 0;
                for (std::int32_t r = 1; r <= kd::numrd; ++r)
                    if (kd::rdfln(r) == f && vt::equal_nocase_trimmed(kd::rdhd(r), name) && updated(kd::rdcsn(r)))
                        csno = kd::rdcsn(r);
                if (csno == 0) vttrhd(name, inun, outun, errmes);
                else {
                    std::string lname;
                    vt_header_interface::get_header_info(inun, name, {}, &lname);
                    put_values(outun, name, csno, 0, vt::trim_right(lname).empty() ? "%none%" : lname);
                }
            }
        }
        clnwhf(outun, "keep", errmes);
        if (!from_storage) {
            clfile(inun, "keep", errmes);
            vtunit("end", inun, errmes);
        }
        vtunit("end", outun, errmes);
    }
}

void write_solution_file(std::string& errmes) {
    if (!kxlg1::slnop) return;
    const std::int32_t u = kxun1::slnun;
    const std::string wt = vtbas1_variables::programslfilewritetype;
    model_and_variables(u, wt, true, errmes);
    // The verbal description of the simulation, its user's lines then those the program added.
    namespace vd = verbal_description;
    if (vd::numdes > 0)
        putcv(u, "VDSC", vd::desc, vd::numdes, 1, vd::numdes, vd::lldesc, "Verbal description of this simulation",
              errmes);
    // The results, one value per component of every variable of the model: which components are
    // endogenous (the backsolved ones too), the total shocks, each calculation's result and the
    // run's.
    result_values endo(static_cast<std::size_t>(result_count()), 0.0f), shk = endo;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
            const matrix_column col = column_index({v, c});
            const result_position j = result_index({v, c});
            if (!endo.holds(j)) continue;
            if (backsolved(v)) endo[j] = 1.0f;
            else if (C.exogenous.holds(col)) {
                endo[j] = C.exogenous[col] == 'y' ? 0.0f : 1.0f;
                shk[j] = C.shocked[col] == 'y' ? C.total[col] : 0.0f;
            }
        }
    const vt::array1<float> endo_all = simulation_results(endo);
    const auto ncomp = static_cast<std::int32_t>(endo_all.size());
    vt::array1<std::int32_t> endo_flags(ncomp, 0);
    for (std::int64_t j = 1; j <= endo_all.size(); ++j) endo_flags(j) = endo_all(j) != 0.0f ? 1 : 0;
    putim(u, "ENDO", endo_flags, ncomp, 1, ncomp, 1, "1 for each endogenous component", errmes);
    putrm(u, "SHCK", simulation_results(shk), ncomp, 1, ncomp, 1, "Total shock of each component", errmes);
    auto put = [&](std::string_view h, const result_values& r, std::string_view lname) {
        putrm(u, h, simulation_results(r), ncomp, 1, ncomp, 1, lname, errmes);
    };
    // Each calculation's result when the run has one subinterval.
    if (C.calc.size() > 1 && run.files->nsint <= 1)
        for (std::size_t k = 0; k < C.calc.size() && k < 3; ++k)
            put("SOL" + std::to_string(k + 1), C.calc[k], "Result of calculation " + std::to_string(k + 1));
    put("SOLN", C.run_total.empty() ? C.final : C.run_total, "Result of the simulation");
    // Each subtotal's part of the run's result: "S001", "S002", ..., under its description.
    const std::vector<result_values>& sub = S.run_total.empty() ? S.final : S.run_total;
    for (std::size_t k = 0; k < S.desc.size(); ++k) {
        const std::string h = numbered_header("S", k + 1, 3);
        const std::string lname = S.desc[k].empty() ? "Subtotal number " + std::to_string(k + 1) : S.desc[k];
        put(h, k < sub.size() ? sub[k] : result_values{}, lname);
    }
    if (dolevl::dolev) levels::write_records(u, errmes);
    // The set records, and the file is closed.
    const std::int64_t nel = qrinc3::stel.size();
    vt::array1<std::string> stel(std::max<std::int64_t>(nel, 1), std::string());
    for (std::int64_t i = 1; i <= nel; ++i) stel(i) = std::string(qrinc3::stel(i));
    vt::array1<std::int32_t> elad(std::max(kd::numst, 1), 0);
    for (std::int32_t s = 1; s <= kd::numst; ++s) elad(s) = kd::stadd(s);
    kxssim("juststss", u, kd::numst, kd::stelst, elad, static_cast<std::int32_t>(nel), stel, errmes);
}

}  // namespace model_program::simulation
