// The exchange between a master and its servants (see servant_exchange.hpp).
#include "simulation/servant_exchange.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cmdfile/newtl.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/psimmod1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/kernel.hpp"
#include "runfiles/coefficient_work_files.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

namespace {

// The servants' solutions travel through MSTSOL in the layout of their output files: one plane
// per calculation of the cumulative column and one column per subtotal, a row per column of the
// equation matrix. The solution driver's own
// MSTSOL (the first steps of the later calculations, in the layout of the sizes after the
// preliminary pass) is kept aside meanwhile and put back after, so that a later subinterval finds
// it as the driver left it.
class servant_exchange {
public:
    servant_exchange() {
        using namespace qrinc5;
        kept_.assign(mstsol.data(), mstsol.data() + mstsol.size());
        dim1_ = dim1_mstsol;
        tbcol_ = tbcol;
        mmsbt_ = mmsbt;
        dmstsl_ = dmstsl;
        const auto n = static_cast<std::int32_t>(C.endsol.size());
        // The cumulative column and one per subtotal.
        mmsbt = static_cast<std::int32_t>(S.desc.size());
        dmstsl = std::max(dmstsl, 3);
        dim1_mstsol = tbcol = std::max(n, 1);
        mstsol.set_rows(static_cast<std::int64_t>(dim1_mstsol) * (mmsbt + 1) * dmstsl, 0.0f);
    }
    ~servant_exchange() {
        using namespace qrinc5;
        mstsol.set_rows(static_cast<std::int64_t>(kept_.size()), 0.0f);
        std::copy(kept_.begin(), kept_.end(), mstsol.data());
        dim1_mstsol = dim1_;
        tbcol = tbcol_;
        mmsbt = mmsbt_;
        dmstsl = dmstsl_;
    }
    servant_exchange(const servant_exchange&) = delete;
    servant_exchange& operator=(const servant_exchange&) = delete;

private:
    std::vector<float> kept_;
    std::int32_t dim1_ = 0, tbcol_ = 0, mmsbt_ = 0, dmstsl_ = 0;
};

}  // namespace

void servant_send(std::int32_t k, std::string& errmes) {
    // The solution goes through the servant's output file, in the servant's plane of MSTSOL.
    using namespace qrinc5;
    const auto n = static_cast<std::int32_t>(C.endsol.size());
    {
        const servant_exchange exchange;
        const std::int64_t plane = static_cast<std::int64_t>(dim1_mstsol) * (mmsbt + 1);
        if (S.endsol.size() != S.desc.size()) stop("E-Subtotals of the calculation missing", termination::prog_err_id);
        for (std::int32_t j = 0; j <= mmsbt; ++j) {
            // In the order of the result positions, as the master reads them back.
            const std::vector<float>& col = (j == 0 ? C.endsol : S.endsol[static_cast<std::size_t>(j - 1)]).in_order();
            for (std::int32_t i = 1; i <= n && static_cast<std::size_t>(i) <= col.size(); ++i)
                mstsol(i + static_cast<std::int64_t>(dim1_mstsol) * j + plane * (k - 1)) =
                    col[static_cast<std::size_t>(i - 1)];
        }
        kxwslo(0, errmes);
    }
    // The updated values of the calculation, one header per updated coefficient, on the UC file.
    std::string name;
    kxbas1::getucxfilename(k, where.ksint, name, errmes);
    std::int32_t unit = 0;
    vtuni2("new", unit, "UC567 ", errmes);
    bool ok = false;
    opflpn(unit, vt::trim_right(name), "new", "header", ok, errmes);
    if (!ok) stop("E-Unable to create the servant's UC file", termination::user_err_id);
    const std::vector<std::int32_t> ucs = updated_coefficients();
    for (std::size_t u = 0; u < ucs.size(); ++u) {
        std::int64_t nv = 0;
        const float* p = coefficient_values(ucs[u], true, nv);
        vt::array1<float> v(std::max<std::int64_t>(nv, 1), 0.0f);
        if (p != nullptr) std::copy(p, p + nv, v.data());
        const auto rows = static_cast<std::int32_t>(std::max<std::int64_t>(nv, 1));
        putrm(unit, uc_header(u), v, rows, 1, static_cast<std::int32_t>(nv), 1, "Updated values from servant", errmes);
    }
    clnwhf(unit, "keep", errmes);
    vtunit("end", unit, errmes);
}

std::vector<float> first_step_of(std::int32_t k) {
    // Plane k of MSTSOL: the first step of calculation k, solved with the first calculation's.
    using namespace qrinc5;
    const std::int64_t lb = mbncol, slab = lb * (mmsbt + 1);
    const std::int32_t n = qrinc1::totrow, ncol = mmsbt + 1;
    std::vector<float> v;
    if (k < 2 || k > 3 || n > lb || mstsol.size() < slab * k) return v;
    for (std::int32_t j = 0; j < ncol; ++j)
        for (std::int32_t r = 0; r < n; ++r) v.push_back(mstsol.data()[(k - 1) * slab + j * lb + r]);
    return v;
}

void servant_first_step(std::int32_t k, std::string& errmes) {
    // The master's first step of this calculation, from the job file, where the step of a later
    // calculation finds it.
    using namespace qrinc5;
    kxrjsl_result job;
    kxrjsl("rest", qrinc1::totrow, job, errmes);
    const std::int64_t ld = mmnrow, lb = mbncol, slab = lb * (mmsbt + 1);
    const std::int32_t n = qrinc1::totrow, ncol = mmsbt + 1;
    if (k < 2 || k > 3) return;
    if (n > ld || n > lb || mstsol.size() < slab * k || cumcol.size() < ld * ncol)
        stop("E-Right-hand sides of the step outside their arrays", termination::prog_err_id);
    for (std::int32_t j = 0; j < ncol; ++j)
        for (std::int32_t r = 0; r < n; ++r) mstsol.data()[(k - 1) * slab + j * lb + r] = cumcol.data()[j * ld + r];
}

void master_placeholder(std::int32_t k) {
    if (C.calc.size() < static_cast<std::size_t>(k)) C.calc.resize(static_cast<std::size_t>(k));
    if (C.updated.size() < static_cast<std::size_t>(k)) C.updated.resize(static_cast<std::size_t>(k));
    if (C.nwens.size() < static_cast<std::size_t>(k)) C.nwens.resize(static_cast<std::size_t>(k), 0);
    if (S.calc.size() < static_cast<std::size_t>(k)) S.calc.resize(static_cast<std::size_t>(k));
}

namespace {

// Servant k's result and updated values (its output file just read into MSTSOL) become those of
// calculation k.
void master_receive(std::int32_t k, std::int32_t ksint, std::string& errmes) {
    master_placeholder(k);
    using namespace qrinc5;
    const std::size_t n = C.endsol.size();
    // In the order of the result positions, as the servant sent them.
    std::vector<float>& sol = C.calc[static_cast<std::size_t>(k - 1)].in_order();
    sol.assign(n, 0.0f);
    const std::int64_t plane = static_cast<std::int64_t>(dim1_mstsol) * (mmsbt + 1);
    if (static_cast<std::size_t>(tbcol) != n || mstsol.size() < plane * k ||
        static_cast<std::size_t>(mmsbt) != S.desc.size())
        stop("E-Servant's solution does not fit the model", termination::prog_err_id);
    for (std::size_t i = 0; i < n; ++i)
        sol[i] = mstsol(static_cast<std::int64_t>(i) + 1 + plane * (k - 1));
    // Its subtotals, column after column.
    std::vector<result_values>& sub = S.calc[static_cast<std::size_t>(k - 1)];
    sub.assign(S.desc.size(), result_values(n, 0.0f));
    for (std::size_t j = 1; j <= S.desc.size(); ++j)
        for (std::size_t i = 0; i < n; ++i)
            sub[j - 1].in_order()[i] = mstsol(static_cast<std::int64_t>(i) + 1 + static_cast<std::int64_t>(dim1_mstsol) * j +
                                   plane * (k - 1));
    // The updated values, from the master's copy of the servant's UC file, which then goes.
    std::string name;
    kxbas1::getucxfilename(k, ksint, name, errmes);
    name = std::string(vt::trim_right(name));
    std::int32_t unit = 0;
    vtuni2("new", unit, "UC567 ", errmes);
    bool ok = false;
    opflpn(unit, name, "old", "header", ok, errmes);
    if (!ok) stop("E-Unable to open the servant's UC file", termination::user_err_id);
    const std::vector<std::int32_t> ucs = updated_coefficients();
    std::vector<std::vector<float>>& up = C.updated[static_cast<std::size_t>(k - 1)];
    up.assign(ucs.size(), {});
    for (std::size_t u = 0; u < ucs.size(); ++u) {
        std::int64_t nv = 0;
        coefficient_values(ucs[u], true, nv);
        const auto rows = static_cast<std::int32_t>(std::max<std::int64_t>(nv, 1));
        vt::array1<float> v(rows, 0.0f);
        std::string lname;
        getrmc(unit, uc_header(u), v, rows, 1, static_cast<std::int32_t>(nv), 1, lname, errmes);
        up[u].assign(v.data(), v.data() + nv);
    }
    clnwhf(unit, "keep", errmes);
    vtunit("end", unit, errmes);
    std::string em;
    vtd1fl(name, false, em);
}

}  // namespace

void master_collect(std::int32_t ksint, std::string& errmes) {
    const servant_exchange exchange;
    for (std::int32_t k = 1; k <= 3; ++k) {
        if (!mslave::dokmstslbyslave[static_cast<std::size_t>(k - 1)]) continue;
        kxrslo(k, ksint, 0, errmes);
        master_receive(k, ksint, errmes);
    }
}

void write_start_values(std::int32_t ksint, std::string& errmes) {
    if (ksint <= 1 || !kxlg1::iwkop) return;
    bool uwkop = kxlg1::uwkop;
    kxrwcv('w', 'b', kxun1::iwkun, vt::trim_right(kxbas1::iwkfil), ksint, 1, uwkop, false, errmes);
    kxlg1::uwkop = uwkop;
}

void servant_start_values(std::int32_t ksint, std::string& errmes) {
    if (!kxlg1::iwkop) stop("E-Servant has no Interval Work file", termination::prog_err_id);
    bool uwkop = kxlg1::uwkop;
    kxrwcv('r', 'b', kxun1::iwkun, vt::trim_right(kxbas1::iwkfil), ksint, 1, uwkop, false, errmes);
    kxlg1::uwkop = uwkop;
    for (const std::int32_t c : updated_coefficients()) {
        std::int64_t n = 0, nu = 0;
        const float* cur = coefficient_values(c, false, n);
        float* upd = coefficient_values(c, true, nu);
        if (cur != nullptr && upd != nullptr && n == nu) std::copy(cur, cur + n, upd);
    }
}

// The master decision and the work sharing of a run with servants: a run that does not
// simulate, does one multi-step calculation or shares memory is not a master; one servant does
// the last calculation, two do calculations 2 and 3 (the first ones with debug switch 145).
void master_decision(const kxondf_args& f) {
    std::string errmes;
    const char* info = nullptr;
    if (!f.pgdsim)
        info = "\\\\n %% INFORMATION. Ignoring servants statement in Command file since are not doing a simulation.  "
               "[Will not be a master.]";
    else if (f.nmstsl == 1)
        info = "\\\\n %% INFORMATION. Ignoring servants statement in Command file since only doing 1 multi-step "
               "calculation.\\\\n   [Will not be a master.]";
    else if (kxmemwf::nzshm || kxmemwf::csshm)
        info = "\\\\n %% INFORMATION. Ignoring servants statement in Command file since are sharing memory. [Will "
               "not be a master.]";
    if (info != nullptr) {
        say(info);
        mslave::ismaster = false;
        return;
    }
    if (f.usoebc) stop("E-Cannot be a master since are using existing EQ/BCV files", termination::user_err_id);
    // A servant runs without a terminal: the Newton questions of each of its steps (NWT) would
    // find no answer and stop it after the master's own calculations.
    if (newtl::nwtask) {
        say("\\\\n %% This program does not do servants in a run that asks at the terminal, step by step, about "
            "Newton corrections (NWT).");
        stop("E-Servants with NWT not supported here", termination::user_err_id);
    }
    if (f.nmstsl == 2 && mslave::numberslaves >= 2) {
        mslave::numberslaves = 1;
        say(" [Will only use one servant since only doing 2 multi-step calculations.]");
    }
    mslave::dokmstslbyslave = {};
    if (mslave::numberslaves >= 2) {
        mslave::dokmstslbyslave[debg(145) ? 0 : 1] = true;
        mslave::dokmstslbyslave[debg(145) ? 1 : 2] = true;
    } else {
        mslave::dokmstslbyslave[static_cast<std::size_t>(debg(145) ? f.nmstsl - 2 : f.nmstsl - 1)] = true;
    }
    for (std::size_t k = 0; k < 3; ++k)
        mslave::slavekmstsl[k] = mslave::dokmstslbyslave[k] ? static_cast<std::int32_t>(k + 1) : 0;
    mslave_methods::masterslavefilenames("kx", kxbas1::slnfil, errmes);
}

// A master starts a servant for each calculation it shares out: the program that is running,
// by its own path, with the servant option (no shell).
void start_servants(std::int32_t ksint, double sidone, double silen, const std::string& slcfil,
                    std::string& errmes) {
    std::string program;
    if (!vtkern::program_path(program) || program.empty())
        stop("E-Unable to find the path of this program to start servants", termination::user_err_id);
    std::array<mslave_methods::servant_job, 3> jobs{};
    for (std::int32_t k = 1; k <= 3; ++k) {
        mslave_methods::servant_job& j = jobs[static_cast<std::size_t>(k - 1)];
        j.cumulative = first_step_of(k);
        j.totrow = j.cumulative.empty() ? 0 : qrinc1::totrow;
        j.ksinttodo = j.ksintatouse = ksint;  // the values at its start: the SLC or Interval Work file
        j.sidone = sidone;
        j.silen = silen;
        j.sitot = 1.0;
        j.masterdopostsimpass1 = psimmod1::dopostsimpass1;
        j.slcfil = slcfil;
    }
    // A later subinterval starts from the values on the Interval Work file, copied for each servant.
    write_start_values(ksint, errmes);
    mslave_methods::masterstartservants(program, jobs, errmes);
}

}  // namespace model_program::simulation
