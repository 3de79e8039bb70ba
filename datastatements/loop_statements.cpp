// LOOP statements: the index of each loop, CYCLE and BREAK, the progress lines and the place in
// the statement stream (the statement file and the loop files cut from it).
#include "datastatements/loop_statements.hpp"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

namespace k = kdkxcom1;
constexpr std::string_view rname = "KXLOOP";
constexpr std::int32_t not_running = -1;

// A LOOP or END LOOP header record: label (4), kind (2), instruction group (4-byte integer).
constexpr std::size_t header_len = 10;

[[noreturn]] void stop(std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(rname, errmes, termination::prog_err_id);
    std::abort();
}

[[noreturn]] void io_stop(std::string& errmes, int ios, std::int32_t unit, const std::string& msg) {
    if (vt::is_blank(errmes)) errmes = "E-" + msg;
    termination::error_stop(rname, errmes, ios == vtio::st_eof ? termination::end_in_read_err_id
                                                               : termination::read_err_id,
                            ios, unit);
    std::abort();
}

struct header {
    char kind[2];
    std::int32_t igno;
    bool is_lp() const { return kind[0] == 'l' && kind[1] == 'p'; }
};

// Reads the next record as a header record; a record too short to be one is read past and
// reported as not "lp" when may_be_other, else it is a read error. `got` receives the record's
// length.
header read_header(std::int32_t unit, bool may_be_other, std::string& errmes, std::size_t& got) {
    unsigned char buf[header_len] = {};
    got = 0;
    std::string msg;
    const int ios = vtio::read_record(unit, buf, header_len, got, msg);
    header h{{' ', ' '}, 0};
    if (ios == vtio::err_short_record && got >= 6) {
        h.kind[0] = static_cast<char>(buf[4]);
        h.kind[1] = static_cast<char>(buf[5]);
        if (may_be_other && !h.is_lp()) return h;
    } else if (ios == vtio::err_short_record && may_be_other) {
        return h;
    }
    if (ios != vtio::st_ok) io_stop(errmes, ios, unit, msg);
    h.kind[0] = static_cast<char>(buf[4]);
    h.kind[1] = static_cast<char>(buf[5]);
    std::memcpy(&h.igno, buf + 6, 4);
    return h;
}

header read_header(std::int32_t unit, bool may_be_other, std::string& errmes) {
    std::size_t got = 0;
    return read_header(unit, may_be_other, errmes, got);
}

void rewind_file(std::int32_t unit, std::string& errmes) {
    std::string msg;
    if (const int ios = vtio::rewind_unit(unit, msg); ios != vtio::st_ok) io_stop(errmes, ios, unit, msg);
}

// The two records of a running loop's own file, kept once read. A loop file that holds only the
// LOOP's and the END LOOP's header records (no statement of the body has a record) is read from
// the file on the first repetition of a pass; the later repetitions take the same two records
// from the copy, with the same checks, and the END LOOP's rewind only goes back to the copy's
// first record. While a copy is held the file itself stays at its start, where the rewind of the
// first repetition left it; whatever reads or positions it otherwise first brings it to where
// the copy stands (sync_file).
struct loop_copy {
    std::int32_t unit = 0;  // the loop file; 0 while no copy is held
    header first{}, second{};
    bool at_second = false;  // the next record is the END LOOP's
    // The loop's two statements and their loop-table rows, checked when the copy was taken, and
    // the size of its set: none of them changes while the loop runs.
    std::int32_t loop_igno = 0, loop_row = 0, end_igno = 0, end_row = 0;
    std::int32_t set_size = 0;
};
loop_copy served;

// The LOOP's header record as read from a loop file at the start of a loop, before the END LOOP
// of the first repetition has shown whether the file holds only the two header records.
struct first_read {
    std::int32_t unit = 0;
    header h{};
    std::size_t len = 0;
};
first_read started;

// Leaves the copy, after positioning the file where the copy stood.
void sync_file(std::int32_t unit, std::string& errmes) {
    if (served.unit == 0 || served.unit != unit) return;
    served.unit = 0;
    if (served.at_second) read_header(unit, false, errmes);
}

// The next header record of the statement stream on unit `unit`: from the copy while one is held
// (else read into `h`).
const header& next_header(std::int32_t unit, std::string& errmes, std::size_t& got, header& h) {
    if (served.unit != 0 && served.unit == unit) {
        const header& c = served.at_second ? served.second : served.first;
        served.at_second = !served.at_second;
        got = header_len;
        return c;
    }
    h = read_header(unit, false, errmes, got);
    return h;
}

void rewind(std::int32_t unit, std::string& errmes) {
    if (served.unit != 0 && served.unit == unit) {
        served.at_second = false;
        return;
    }
    rewind_file(unit, errmes);
}

// Bytes a sequential record of len bytes takes in its file, with its two length words.
std::int64_t record_bytes(std::size_t len) { return static_cast<std::int64_t>(len) + 8; }

// Reads the stream past the END LOOP header record of instruction group endigno.
void skip_past_loop(std::int32_t unit, std::int32_t endigno, std::string& errmes) {
    for (;;) {
        const header h = read_header(unit, true, errmes);
        if (h.is_lp() && h.igno == endigno) return;
    }
}

k::tploopig& loop_row(std::int32_t r) { return k::loopigarray[static_cast<std::size_t>(r - 1)]; }

// The loop-table row of a LOOP or END LOOP statement, checked.
std::int32_t row_of(std::int32_t igno, std::string& errmes) {
    if (igno < 1 || igno > k::numig || igno > k::igtbn.size())
        stop(errmes, "E-Statement " + std::to_string(igno) + " is not in the model tables");
    const std::int32_t r = k::igtbn(igno);
    if (r < 1 || r > k::numloopig || r > k::mmnloopig)
        stop(errmes, "E-Loop table row " + std::to_string(r) + " out of range for statement " + std::to_string(igno));
    return r;
}

std::int32_t set_size(const k::tploopig& rec, std::string& errmes) {
    if (rec.setnumber < 1 || rec.setnumber > k::numst || rec.setnumber > k::ssz.size())
        stop(errmes, "E-Loop set " + std::to_string(rec.setnumber) + " out of range for statement " +
                         std::to_string(rec.igno));
    return k::ssz(rec.setnumber);
}

// Trimmed name of element `index` of the loop's set; the position is checked against the store.
std::string element_name(const k::tploopig& rec, std::string& errmes) {
    const std::int32_t setno = rec.setnumber;
    const std::int64_t pos = static_cast<std::int64_t>(k::stadd(setno)) + rec.loopvalue - 1;
    if (rec.loopvalue < 1 || pos < 1 || pos > qrinc3::stel.size())
        stop(errmes, "E-Loop element position out of range for statement " + std::to_string(rec.igno));
    return std::string(vt::trim_right(qrinc3::stel(pos)));
}

std::string quoted_name(const k::tploopig& rec) { return vt::quoted_trim(rec.loopname); }

void end_of_loop_line(const k::tploopig& rec) {
    if (qrinc1::echo1)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "End of Loop:", quoted_name(rec), "\\\\n");
}

void stop_running(std::int32_t from, std::int32_t to) {
    for (std::int32_t r = from; r <= to; ++r) loop_row(r).loopvalue = not_running;
}

// A repetition after the first of a loop served from its copy, neither the first nor the last
// END LOOP, nor a CYCLE or BREAK: the steps of the full path that apply, on the rows and the set
// size kept with the copy (the do flags and the loop table do not change while the loop runs).
// False when the call is not such a one (the full path then handles it).
bool served_repetition(std::int32_t axsun, std::int32_t thisigno, std::int32_t indexvalue, std::string& errmes) {
    if (served.unit == 0 || served.unit != axsun) return false;
    if (!served.at_second && thisigno == served.loop_igno) {
        k::tploopig& rec = loop_row(served.loop_row);
        if (rec.loopvalue < 1) return false;
        const header& h = served.first;
        if (!h.is_lp() || h.igno != thisigno) return false;
        served.at_second = true;
        ++rec.loopvalue;
        loop_row(served.end_row).loopvalue = rec.loopvalue;
        if (indexvalue != rec.loopvalue) {
            vt_callinfo::scope ci(rname);
            stop(errmes, "E-IndexValue/LoopValue problem");
        }
        return true;
    }
    if (served.at_second && thisigno == served.end_igno) {
        const k::tploopig& rec = loop_row(served.end_row);
        if (rec.loopvalue < 2 || rec.loopvalue >= served.set_size) return false;
        const header& h = served.second;
        if (!h.is_lp() || h.igno != thisigno) return false;
        served.at_second = false;  // the END LOOP's rewind
        return true;
    }
    return false;
}

}  // namespace

void reset_loop_copies() {
    served = loop_copy{};
    started = first_read{};
}

void kxloop(std::int32_t& axsun, std::int32_t thisigno, std::int32_t indexvalue, bool& is_cycle, bool& is_break,
            std::string& errmes) {
    // A repetition served from the copy pushes and pops only on its way to a stop.
    if (!is_cycle && !is_break && vt_callinfo::pushes_leave_no_trace(1) &&
        served_repetition(axsun, thisigno, indexvalue, errmes))
        return;
    vt_callinfo::scope ci(rname);
    // The rows of a loop whose records are served from their copy are those checked when the
    // copy was taken: the loop table does not change while the loop runs.
    const bool running = served.unit != 0 && served.unit == axsun;
    auto row = [&](std::int32_t igno) {
        if (running && igno == served.loop_igno) return served.loop_row;
        if (running && igno == served.end_igno) return served.end_row;
        return row_of(igno, errmes);
    };
    const std::int32_t kr = row(thisigno);
    k::tploopig& rec = loop_row(kr);
    const bool model_program = kxbas1::iskxprog;

    // 1. not done on this pass: only the statement's header record is read; an outermost loop
    // also moves the main stream past its records, so that a later loop finds its header.
    if (k::doig(rec.igno) == 'n') {
        if (model_program) {
            sync_file(axsun, errmes);
            read_header(axsun, false, errmes);
            if (rec.beginendtype == 'b' && rec.looplevel == 1) skip_past_loop(axsun, rec.matchingigno, errmes);
        }
        return;
    }

    // 2., 3. CYCLE and BREAK (the record is the LOOP's)
    if (is_cycle || is_break) {
        const std::int32_t m = row_of(rec.matchingigno, errmes);
        if (m < kr) stop(errmes, "E-CYCLE or BREAK not at a LOOP statement: " + std::to_string(thisigno));
        set_size(rec, errmes);
        const bool brk = !is_cycle;
        const char* what = brk ? "BREAK triggered for Loop " : "CYCLE triggered for Loop ";
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, what, quoted_name(rec), " at index ",
                               "\"" + element_name(rec, errmes) + "\"", "\\\\n");
        if (brk) {
            is_break = false;
            // Leaving an outermost loop gives the run back the echo it had before the loop: the
            // END LOOP of the first repetition turned it off for the rest of the loop.
            if (rec.looplevel == 1) qrinc1::echo1 = loop_row(m).echostatus;
            stop_running(kr, m);
            sync_file(axsun, errmes);
            axsun = loop_row(m).switch_axsun;
            return;
        }
        is_cycle = false;
        if (rec.loopvalue == set_size(rec, errmes)) {
            rewind(axsun, errmes);
            if (rec.looplevel == 1) qrinc1::echo1 = loop_row(m).echostatus;
            end_of_loop_line(rec);
            stop_running(kr, m);
            served.unit = 0;
            axsun = loop_row(m).switch_axsun;
        } else {
            stop_running(kr + 1, m - 1);
            sync_file(axsun, errmes);
            axsun = rec.switch_axsun;
            rewind(axsun, errmes);
        }
        return;
    }

    // 4. the statement's header record
    std::size_t got = 0;
    header read{};
    const header* hp = &read;
    if (model_program) {
        const header& h = next_header(axsun, errmes, got, read);
        hp = &h;
        if (!h.is_lp()) stop(errmes, "E-Expect lp, found: " + std::string(h.kind, 2));
        if (h.igno != thisigno)
            stop(errmes, "E-Unexpected IGNO: This IGNO=" + std::to_string(h.igno) + " ThisIGNO=" +
                             std::to_string(thisigno));
    }

    const std::int32_t m = row(rec.matchingigno);
    k::tploopig& other = loop_row(m);
    if (rec.beginendtype == 'b') {
        // 5. LOOP
        if (rec.loopvalue < 0) {
            if (rec.looplevel == 1) {
                if (model_program) skip_past_loop(axsun, rec.matchingigno, errmes);
                // The echo switch of the run, restored when the outermost loop ends.
                other.echostatus = qrinc1::echo1;
            }
            sync_file(axsun, errmes);
            axsun = rec.switch_axsun;
            sync_file(axsun, errmes);
            rewind(axsun, errmes);
            started = first_read{};
            if (model_program) {
                std::size_t len = 0;
                const header first = read_header(axsun, false, errmes, len);
                started = first_read{axsun, first, len};
            }
            if (qrinc1::echo1)
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Starting Loop:", quoted_name(rec));
            rec.loopvalue = 1;
        } else {
            ++rec.loopvalue;
        }
        other.loopvalue = rec.loopvalue;
        if (model_program && indexvalue != rec.loopvalue) stop(errmes, "E-IndexValue/LoopValue problem");
    } else if (rec.beginendtype == 'e') {
        // 6. END LOOP: the block's echo lines appear on the first repetition only.
        if (model_program && served.unit != axsun && started.unit == axsun) {
            // The first repetition: the copy is taken when the file holds just the two records.
            // (A set number out of range stops below, as on every repetition.)
            const bool two_records = vtio::file_size(axsun) == record_bytes(started.len) + record_bytes(got);
            const bool known_set = rec.setnumber >= 1 && rec.setnumber <= k::numst && rec.setnumber <= k::ssz.size();
            rewind(axsun, errmes);
            if (two_records && known_set)
                served = loop_copy{axsun, started.h, *hp, false, rec.matchingigno, m, thisigno, kr, k::ssz(rec.setnumber)};
            started = first_read{};
        } else {
            rewind(axsun, errmes);
        }
        if (rec.loopvalue == 1) {
            if (rec.looplevel != 1) rec.echostatus = qrinc1::echo1;
            qrinc1::echo1 = false;
        }
        if (rec.loopvalue == set_size(rec, errmes)) {
            if (rec.looplevel == 1) qrinc1::echo1 = rec.echostatus;
            other.loopvalue = not_running;
            end_of_loop_line(rec);
            served.unit = 0;
            axsun = rec.switch_axsun;
        }
    } else {
        stop(errmes, std::string("E-Unexpected loop record type: ") + rec.beginendtype);
    }
}
