// Scratch copies of coefficients in minimum-memory mode (kxrwcsscr and its bookkeeping).
#include "memory/scratch_coefficients.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <span>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "cmdfile/kxchel.hpp"
#include "datastatements/coef_reader.hpp"
#include "datastatements/value_writer.hpp"
#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/fs_process.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {

// Moves coefficient values between memory and one header-array file per coefficient, and remembers
// in the shared state st which copies exist. kxrwcsscr does the transfer both ways;
// save_before_free decides whether a write is needed, and read_back refuses a copy that this run
// has not recorded. make_directory has to come before the first write, because it creates the
// directory and registers the clean-up that runs at exit. The per-coefficient vectors are indexed
// by coefficient number, so the functions that use them call fit_tables first, and the list of
// files grows on writes until remove_files empties it.
constexpr std::string_view routine = "KXRWCSSCR";
constexpr std::size_t header_width = 4;

using scratch_coefficients::st;

// Does not return, so the checks in kxrwcsscr can be followed by code that relies on them.
// make_directory and read_back call error_stop directly instead and hand errmes back to their
// caller when it returns.
void stop(std::string_view text, std::int32_t error_class) {
    termination::error_stop(routine, text, error_class);
    std::abort();  // error_stop returns only for input errors in recovery mode
}

// Sizes the per-coefficient bookkeeping to the coefficient table.
void fit_tables() {
    // Coefficient numbers start at 1 and index the vectors directly, so 5 coefficients need 6
    // entries and entry 0 stays unused. The vectors only grow, which keeps earlier records when
    // the table gets longer; new entries are 0, meaning no copy and no read-back.
    const auto n = static_cast<std::size_t>(std::max(kdkxcom1::numcs, 0)) + 1;
    if (st.written.size() < n) st.written.resize(n, 0);
    if (st.written_pass.size() < n) st.written_pass.resize(n, 0);
    if (st.readback_igno.size() < n) st.readback_igno.resize(n, 0);
}

// The pass the statements run in: the preliminary pass or a later one, with its post-simulation
// flags.
std::int32_t pass_key() {
    // Each flag has its own bit, so different combinations give different keys: the preliminary
    // pass with postsimpass1 gives 1 + 2 = 3. With no flag set the key is 0, the same as an unused
    // entry of written_pass, so that entry means something only when written is set.
    return (qrinc1::prelim ? 1 : 0) + (psimmod1::postsimpass1 ? 2 : 0) + (psimmod1::postsimpass2 ? 4 : 0) +
           (psimmod1::postsimpass3 ? 8 : 0);
}

std::string coefficient_name(std::int32_t csno) { return std::string(vt::trim(kdkxcom1::csnam(csno))); }

// The header of a scratch file: the coefficient number in decimal digits (a header has four
// characters, so larger numbers keep their first four digits; each file holds one header).
std::string scratch_header(std::int32_t csno, std::string& errmes) {
    std::string digits(12, ' ');
    std::int32_t len = 0;
    vtpitc(csno, digits, len, errmes);
    // Coefficient 12345 gets the header "1234". Writing and reading both build the header here, so
    // they agree on the shortened form.
    return digits.substr(0, std::min<std::size_t>(static_cast<std::size_t>(len), header_width));
}

void end_of_run() { scratch_coefficients::remove_files(); }

}  // namespace

namespace scratch_coefficients {

// With no dot, slash or blank allowed, the name adds exactly one path component: "A_1" passes,
// "A.1" and "A/1" do not. An empty name is refused separately because all_of is true for an empty
// range.
bool plain_name(std::string_view name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

void start_mode(std::string& errmes) {
    make_directory(errmes);
    fit_tables();
}

std::string work_directory(std::string& errmes) {
    // A blank directory name is an error in make_directory, so this case is settled before that
    // call. If the system cannot name a temporary directory either, the current directory is used.
    if (vt::trim(kxbas1::progscratchdir).empty()) {
        std::error_code ec;
        const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
        return ec ? std::string(".") : tmp.string();
    }
    make_directory(errmes);
    return std::string(vt::trim(kxbas1::progscratchdir));
}

void make_directory(std::string& errmes) {
    vt_callinfo::scope ci("KXSCRDIR");
    namespace fs = std::filesystem;
    const std::string dir(vt::trim(kxbas1::progscratchdir));
    std::error_code ec;
    bool made = false;
    if (!dir.empty()) {
        // create_directories returns true only when it made the directory. One that was already
        // there keeps its permissions and is not recorded in made_dir, so remove_files leaves it
        // alone.
        made = fs::create_directories(dir, ec);
        if (made) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (dir.empty() || ec || !fs::is_directory(dir, ec)) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str(" %% Unable to make directory \""),
                               str(dir), str("\": "), str(ec ? ec.message() : std::string("no name")),
                               str("."));
        errmes = "E-Unable to make directory";
        termination::error_stop("KXSCRDIR", errmes, termination::user_err_id);
        return;
    }
    // Assigned only when the directory was made by this call: a later call finds it in place, has
    // made = false, and must not wipe out the earlier record.
    if (made) st.made_dir = dir;
    // A forked child inherits both st and the exit handler; the stored process number lets
    // remove_files tell the child from the owner.
    st.owner_pid = static_cast<long>(::getpid());
    // Registrations with atexit add up, so the flag limits them to one however often the directory
    // is requested.
    if (!st.end_registered) {
        std::atexit(end_of_run);
        st.end_registered = true;
    }
}

void forget_readback(std::int32_t csno) {
    fit_tables();
    // 0 stands for "not read back", so the next save_before_free writes the file unless read_back
    // runs again first. csno must be a valid coefficient number, as the index is not tested here.
    st.readback_igno[static_cast<std::size_t>(csno)] = 0;
}

bool has_copy_of_this_pass(std::int32_t csno) {
    fit_tables();
    const auto c = static_cast<std::size_t>(csno);
    // The range tests come first because they guard the indexing. A copy written in the
    // preliminary pass (key 1) does not count in an ordinary pass (key 0).
    return csno >= 1 && c < st.written.size() && st.written[c] && st.written_pass[c] == pass_key();
}

void read_back(std::int32_t csno, std::int32_t thisigno, std::string& errmes) {
    fit_tables();
    // Only the written mark is tested, not the pass, so a copy from an earlier pass can also be
    // read.
    if (!st.written[static_cast<std::size_t>(csno)]) {
        errmes = "E-No scratch copy of coefficient " + coefficient_name(csno) + " written in this run";
        termination::error_stop(routine, errmes, termination::prog_err_id);
        return;
    }
    kxrwcsscr("r", csno, errmes);
    st.readback_igno[static_cast<std::size_t>(csno)] = thisigno;
}

void save_before_free(std::int32_t csno, std::int32_t thisigno, bool assigns, std::string& errmes) {
    fit_tables();
    const auto c = static_cast<std::size_t>(csno);
    // If the coefficient was read back for statement 12, saving it after statement 12 with assigns
    // = false skips the write, since file and memory still agree. With assigns = true, or after
    // statement 13, it is written again.
    const bool current = st.written[c] && st.readback_igno[c] == thisigno && !assigns;
    // The values are about to leave memory, so the record is cleared whether or not a write
    // follows; it must be evaluated in the line above first.
    st.readback_igno[c] = 0;
    if (!current) kxrwcsscr("w", csno, errmes);
}

void remove_files() {
    // An owner of 0 means make_directory has not completed, and the clean-up then goes on with
    // whatever is listed.
    if (st.owner_pid != 0 && st.owner_pid != static_cast<long>(::getpid())) return;  // a forked child
    std::string msg;
    for (const std::string& f : st.files) vtfs::delete_file(f, true, msg);
    st.files.clear();
    // With the files gone, read_back must refuse these coefficients until they are written again.
    std::fill(st.written.begin(), st.written.end(), 0);
    if (!st.made_dir.empty()) {
        std::error_code ec;
        // The files have to be deleted before this test; anything else still in the directory
        // keeps it in place.
        if (std::filesystem::is_empty(st.made_dir, ec) && !ec) vtfs::remove_directory(st.made_dir, msg);
        st.made_dir.clear();
    }
}

void reset() {
    // The exit handler stays registered for the life of the process, so its flag must survive or
    // the next make_directory would register it twice.
    const bool registered = st.end_registered;
    st = state{};
    st.end_registered = registered;
}

}  // namespace scratch_coefficients

void kxrwcsscr(std::string_view action, std::int32_t csno, std::string& errmes) {
    vt_callinfo::scope ci(routine);
    // 1.
    if (action != "r" && action != "w") stop("E-Unexpected ACTION: " + std::string(action), termination::prog_err_id);
    // Checked before csno is used to look up the name and to index the bookkeeping.
    if (csno < 1 || csno > kdkxcom1::numcs) stop("E-Unexpected CSNO", termination::prog_err_id);
    const std::string name = coefficient_name(csno);
    // The name becomes a file name: anything but a plain identifier is refused before a file is made.
    if (!scratch_coefficients::plain_name(name)) {
        errmes = "E-Coefficient name \"" + name + "\" cannot name a scratch file";
        stop(errmes, termination::user_err_id);
    }
    const bool write = action == "w";

    // 2-3.
    std::int32_t unit = 0;
    vtuni2("new", unit, "scrun", errmes);
    std::string fullname;
    vtflpn(kxbas1::progscratchdir, name + ".har", fullname, errmes);
    bool openok = false;
    opflpn(unit, fullname, write ? "new" : "old", "header", openok, errmes);
    if (!openok) {
        errmes = "E-Did not open scratch file";
        stop(errmes, termination::user_err_id);
    }
    const std::string file(vt::trim_right(fullname));
    // A coefficient written repeatedly is listed once. It is listed before any values go out, so a
    // file left half written is still deleted at the end.
    if (write && std::find(scratch_coefficients::st.files.begin(), scratch_coefficients::st.files.end(), file) ==
                     scratch_coefficients::st.files.end())
        scratch_coefficients::st.files.push_back(file);

    // 4-6.
    const std::string header = scratch_header(csno, errmes);
    if (write) {
        // One-element dummies for the value arguments; the coefficient itself is identified by
        // "cs" and csno.
        float r = 0.0f;
        double d = 0.0;
        std::int32_t i = 0;
        kxwcvva("cs", csno, false, "har", unit, header, vt::pad(kdkxcom1::csnam(csno), 12), false, "row", ",", false,
                1, std::span<float>(&r, 1), 1, false, 1, std::span<double>(&d, 1), 1, false, 1,
                std::span<std::int32_t>(&i, 1), 1, false, {}, {}, false, kdkxcom1::numss, errmes);
        // Marked only after the write call has returned, together with the pass, so both records
        // describe the same copy.
        scratch_coefficients::st.written[static_cast<std::size_t>(csno)] = 1;
        scratch_coefficients::st.written_pass[static_cast<std::size_t>(csno)] = pass_key();
    } else {
        std::int32_t nind = 0;
        std::array<std::int32_t, 15> sets{};
        qrinc5::getfullargsetno("cs", csno, nind, sets.data(), errmes);
        const std::array<std::int32_t, 15> elts{};
        // The clamp keeps both spans inside the 15-entry arrays; a coefficient with 2 arguments
        // passes spans of length 2.
        const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(nind, 0, 15));
        const bool postsim = psimmod1::postsimpass1 || psimmod1::postsimpass2 || psimmod1::postsimpass3;
        std::string txoo;
        kxrdpcu(unit, 'h', header, "cs", csno, std::span<const std::int32_t>(sets.data(), n),
                std::span<const std::int32_t>(elts.data(), n), postsim, kxchel::chstel, false, txoo, errmes);
    }

    // 7.
    clseq(unit, "keep", errmes);
    vtuni2("end", unit, "scrun", errmes);
}
