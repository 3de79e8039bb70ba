// Damaged header-array files: cut, overwritten length fields, counts and sizes, and stray
// bytes. Indexing such a file and reading every header must either succeed or end through the
// run's stop with a non-zero exit code and an error message: never a signal, a sanitizer
// report, a hang or an allocation out of all proportion. Variants are fixed; each runs in a
// child process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "ha_test_util.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define VT_DAMAGE_ASAN 1
// A damaged size must never lead to a huge allocation: make one a report instead of a swap storm.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024:allocator_may_return_null=0"; }
#else
#define VT_DAMAGE_ASAN 0
#endif

namespace {

namespace chm = create_header_methods;
using data_container_types::data_args;

constexpr std::int32_t unit = 61;
constexpr std::int64_t max_elements = 1 << 16;  // arrays larger than this get this many: the read must refuse
constexpr unsigned child_seconds = 20;

// ---- valid files -------------------------------------------------------------------------------

template <class T>
data_args dims_of(std::vector<T>& v, std::vector<std::int32_t> dims) {
    data_args a;
    const auto n = static_cast<std::int64_t>(v.size());
    if constexpr (std::is_same_v<T, float>) a.rdat = ha_view<float>(v.data(), n);
    else if constexpr (std::is_same_v<T, double>) a.ddat = ha_view<double>(v.data(), n);
    else if constexpr (std::is_same_v<T, std::int32_t>) a.idat = ha_view<std::int32_t>(v.data(), n);
    else a.strdat = ha_view<str>(v.data(), n);
    a.data_dim = std::move(dims);
    return a;
}

// Set and element information of n arguments: statuses 'k' (names of the size given), 'u' or 'e'.
struct set_info {
    std::vector<std::string> sets;
    std::string status;
    std::string elements;
    std::vector<std::int32_t> addr, dims, nums;
    chm::setel_args args() const {
        chm::setel_args a;
        a.setnames = sets;
        a.argstatus = status;
        a.elements = elements;
        a.lenelements = 12;
        a.elemaddr = addr;
        a.arraydims = dims;
        a.elementnums = nums;
        return a;
    }
};

set_info make_sets(std::vector<std::string> sets, std::string status, std::vector<std::int32_t> dims) {
    set_info s;
    s.sets = std::move(sets);
    s.status = std::move(status);
    s.dims = dims;
    for (std::size_t i = 0; i < s.sets.size(); ++i) {
        const char st = s.status[i];
        s.addr.push_back(st == 'u' ? 0 : static_cast<std::int32_t>(s.elements.size() / 12 + 1));
        s.nums.push_back(st == 'e' ? 2 : 0);
        const std::int32_t names = st == 'k' ? dims[i] : st == 'e' ? 1 : 0;
        for (std::int32_t k = 1; k <= names; ++k) {
            const std::string e = s.sets[i].substr(0, 3) + "_" + std::to_string(k) + (st == 'e' ? "x" : "");
            s.elements += e + std::string(12 - e.size(), ' ');
        }
    }
    return s;
}

// Writes headers with the registration calls of the writers; version 3 when forced.
struct writer {
    std::string msg;
    explicit writer(const std::string& path) {
        vtio::OpenOptions o = ha_test::HaFile::opts("replace");
        EXPECT_EQ(vtio::open_unit(unit, path, o, msg), 0) << msg;
        har_files::ensure_har_file_index(unit);
    }
    ~writer() {
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
    }
    void put(const std::string& name, char kind, const data_args& a, const std::string& lname,
             const std::string& sname = "", const set_info* se = nullptr, std::optional<std::int32_t> version = {}) {
        if (se == nullptr) {
            ha_test::put_header(unit, name, kind, a, lname, sname, nullptr, version);
        } else {
            const chm::setel_args args = se->args();
            ha_test::put_header(unit, name, kind, a, lname, sname, &args, version);
        }
    }
};

struct base_file {
    const char* name;
    std::function<void(writer&)> build;
    bool v3_always = false;
};

std::vector<float> reals(std::size_t n, float zero_every = 0) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(i) * 1.5f - 3.0f;
    if (zero_every > 0)
        for (std::size_t i = 0; i < n; ++i)
            if (i % static_cast<std::size_t>(zero_every) != 0) v[i] = 0;
    return v;
}

const std::vector<base_file>& base_files() {
    static const std::vector<base_file> files = {
        {"v1_matrices", [](writer& w) {
             std::vector<str> c{str("alpha"), str("b"), str("gamma ray"), str("")};
             auto r = reals(6);
             std::vector<std::int32_t> i{1, -2, 3, 40000};
             w.put("C4", 'c', dims_of(c, {4}), "four strings");
             w.put("R23", 'r', dims_of(r, {2, 3}), "real matrix");
             w.put("I22", 'i', dims_of(i, {2, 2}), "integer matrix");
         }},
        {"v1_sets", [](writer& w) {
             auto full = reals(12);
             const set_info keu = make_sets({"COM", "REG", "IND"}, "keu", {3, 1, 4});
             auto sparse = reals(32, 7);
             const set_info kkk = make_sets({"COM", "COM", "REG"}, "kkk", {4, 4, 2});
             auto rl = reals(40, 9);
             w.put("COEF", 'r', dims_of(full, {3, 1, 4}), "coefficient with sets", "COEF", &keu);
             w.put("SPAR", 'r', dims_of(sparse, {4, 4, 2}), "sparse with sets", "SPAR", &kkk);
             w.put("RL", 'r', dims_of(rl, {2, 4, 5}), "three dims");
         }},
        {"v3_sets", [](writer& w) {
             auto r = reals(24);
             const set_info kke = make_sets({"COMMODITIES", "REGIONS", "ONEIND"}, "kke", {4, 6, 1});
             std::vector<std::int32_t> i(12);
             std::iota(i.begin(), i.end(), -5);
             const set_info ku = make_sets({"COM", "YEARS"}, "ku", {3, 4});
             w.put("REALSETS", 'r', dims_of(r, {4, 6, 1}), std::string(90, 'L') + " end", "COEFFICIENTNAME", &kke,
                   3);
             w.put("INTS", 'i', dims_of(i, {3, 4}), "integers with sets", "", &ku, 3);
         }, true},
        {"v3_kinds", [](writer& w) {
             std::vector<double> d{1.0 / 3, -2.5, 1e300, 0, 4, 5, 6, 7};
             std::vector<str> c{str("north"), str("south"), str("east and west"), str("up")};
             w.put("DBLE", 'd', dims_of(d, {2, 2, 2}), "doubles");
             w.put("CHARMAT", 'c', dims_of(c, {2, 2}), "character matrix with a long header name");
         }, true},
        {"v3_sparse", [](writer& w) {
             auto r = reals(60, 11);
             std::vector<std::int32_t> i(30, 0);
             i[4] = 9;
             i[29] = -1;
             std::vector<str> c(20, str(""));
             c[3] = str("three");
             c[17] = str("seventeen");
             const set_info kk = make_sets({"A", "B"}, "kk", {6, 10});
             w.put("SPARSER", 'r', dims_of(r, {6, 10}), "sparse reals", "", &kk, 3);
             w.put("SPARSEI", 'i', dims_of(i, {30}), "sparse integers", "", nullptr, 3);
             w.put("SPARSEC", 'c', dims_of(c, {20}), "sparse strings", "", nullptr, 3);
         }},
    };
    return files;
}

// ---- reading everything ------------------------------------------------------------------------

std::uint64_t fnv(std::uint64_t h, const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// Indexes the file and reads every header through the typed reads into arrays of the sizes it
// reports (capped: a larger header must then be refused). Returns one digest line per read.
std::vector<std::string> read_everything(const std::string& path) {
    std::string msg, err, lname;
    if (vtio::open_unit(unit, path, ha_test::HaFile::opts("old"), msg) != 0) {
        std::printf("open failed: %s\n", msg.c_str());
        std::fflush(nullptr);
        std::_Exit(99);
    }
    read_header_methods::create_har_file_index(unit);
    vt::array1<str> names;
    har_files::get_headers_on_file(unit, names);
    std::vector<std::string> digest;
    for (const str& hs : names) {
        const std::string h = hs.chars();
        std::vector<std::int32_t> dims;
        std::int32_t clen = 0, version = 0;
        char kind = ' ';
        std::string dtype;
        vt_header_interface::get_header_info(unit, h, std::nullopt, &lname, &dims, &clen, &kind, &dtype, &version);
        std::int64_t total = 1;
        for (std::int32_t d : dims)
            if (__builtin_mul_overflow(total, static_cast<std::int64_t>(d), &total)) total = INT64_MAX;
        const auto n = static_cast<std::int32_t>(std::min(total, max_elements));
        bool matrix = true;
        for (std::size_t k = 2; k < dims.size(); ++k) matrix = matrix && dims[k] == 1;
        std::uint64_t hash = fnv(14695981039346656037ull, lname.data(), lname.size());
        if (kind == 'c' || dtype == "1C") {
            vt::array1<std::string> s(n);
            std::int32_t ns = 0, chl = 0;
            getcvn(unit, h, s, n, 1, ns, chl, lname, err);
            for (const std::string& x : s) hash = fnv(hash, x.data(), x.size() + 1);
            if (version == 3) {
                // the general read into strings of at most 64 characters in memory
                const std::int32_t inmem = std::clamp(clen, 1, 64);
                std::vector<char> chars(static_cast<std::size_t>(n) * static_cast<std::size_t>(inmem));
                general_v3_io::dims15 ext, st, cnt;
                ext.fill(1);
                st.fill(1);
                cnt.fill(1);
                for (std::size_t k = 0; k < dims.size(); ++k) ext[k] = cnt[k] = dims[k];
                if (total > max_elements) ext[0] = cnt[0] = max_elements + 1;
                general_v3_io::getv3cvc(unit, h, ext, n, 1, inmem, clen, st, cnt, false, lname, err, chars);
                hash = fnv(hash, chars.data(), chars.size());
            }
        } else {
            std::int32_t nr = 0, nc = 0;
            if (matrix && kind == 'i') {
                vt::array1<std::int32_t> iv(n);
                getivn(unit, h, iv, n, 1, nr, nc, lname, err);
                hash = fnv(hash, iv.data(), static_cast<std::size_t>(n) * 4);
            } else if (matrix) {
                vt::array1<float> r(n);
                getrvn(unit, h, r, n, 1, nr, nc, lname, err);
                hash = fnv(hash, r.data(), static_cast<std::size_t>(n) * sizeof(float));
            }
            if (dims.size() <= vtbas2::max_ha_args && dtype != "2I") {
                std::vector<double> dv(static_cast<std::size_t>(n));
                std::array<std::int32_t, vtbas2::max_ha_args> exp{};
                exp.fill(1);
                for (std::size_t k = 0; k < dims.size(); ++k) exp[k] = dims[k];
                if (total > max_elements) exp[0] = static_cast<std::int32_t>(max_elements) + 1;
                general_v3_io::grdvc(unit, h, false, 0, {}, 1, true, n, dv, 1, exp, false, lname, err);
                hash = fnv(hash, dv.data(), dv.size() * sizeof(double));
            }
        }
        vtbas2::tphabasicinfo basic;
        vtbas2::tphasetandeltinfo se;
        vt_header_interface::translate_header_info(unit, h, std::nullopt, &basic, &se);
        for (std::int32_t i = 0; i < se.coeffdim; ++i) hash = fnv(hash, se.setnames[i].data(), se.setnames[i].size());
        if (se.stel) hash = fnv(hash, se.stel->data(), se.stel->size());
        vt_header_interface::read_unread_data(unit, h);
        digest.push_back(h + " " + std::to_string(hash));
    }
    return digest;
}

// ---- running variants in children ----------------------------------------------------------

struct outcome {
    bool ok = true;
    std::string why;
    std::vector<std::string> digest;  // when the child succeeded
    int code = -1;                    // exit code
    std::string text;                 // the child's output
};

// The child: writes the bytes to path, reads everything with its output going to out, and
// ends with 0 and its digest lines, or through the run's stop.
[[noreturn]] void child_main(const std::string& bytes, const std::string& path, const std::string& out) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::alarm(child_seconds);
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
#if !VT_DAMAGE_ASAN
    // A size from the file must not make the reader ask for gigabytes.
    rlimit lim{};
    ::getrlimit(RLIMIT_AS, &lim);
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    lim.rlim_cur = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + (std::uint64_t{1} << 30);
    ::setrlimit(RLIMIT_AS, &lim);
#endif
    // The run's stop ends with exit(): leave at once with its code, skipping the destructors of
    // the parent's statics (each would copy pages of the parent).
    ::on_exit([](int code, void*) {
        std::fflush(nullptr);
        std::_Exit(code);
    }, nullptr);
    std::vector<std::string> digest;
    try {
        digest = read_everything(path);
    } catch (const std::exception& e) {
        std::printf("CHILD EXCEPTION %s\n", e.what());
        std::fflush(nullptr);
        std::_Exit(97);
    }
    std::string text;
    for (const std::string& d : digest) text += "DIGEST " + d + "\n";
    std::fflush(nullptr);
    if (::write(1, text.data(), text.size()) < 0) std::_Exit(98);
    std::_Exit(0);
}

outcome judge(int st, const std::string& out) {
    outcome o;
    std::ifstream f(out, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), {}};
    o.text = text;
    if (WIFEXITED(st)) o.code = WEXITSTATUS(st);
    if (text.find("Sanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos) {
        o.ok = false;
        o.why = "sanitizer report";
    } else if (text.find("CHILD EXCEPTION") != std::string::npos) {
        o.ok = false;
        o.why = "exception";
    } else if (WIFSIGNALED(st)) {
        o.ok = false;
        o.why = WTERMSIG(st) == SIGALRM ? "timeout" : "signal " + std::to_string(WTERMSIG(st));
    } else if (!WIFEXITED(st)) {
        o.ok = false;
        o.why = "no exit";
    } else if (WEXITSTATUS(st) != 0) {
        if (text.find("E-") == std::string::npos && text.find("rror") == std::string::npos) {
            o.ok = false;
            o.why = "exit " + std::to_string(WEXITSTATUS(st)) + " without an error message";
        }
    } else {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("DIGEST ", 0) == 0) o.digest.push_back(line.substr(7));
    }
    if (!o.ok) o.why += "\n--- output ---\n" + text.substr(text.size() > 1500 ? text.size() - 1500 : 0);
    return o;
}

// Runs the files bytes_of(0 .. n-1) each in a child, a few children at a time; done(i, outcome)
// for each.
void run_all(const std::filesystem::path& dir, std::size_t n, const std::function<std::string(std::size_t)>& bytes_of,
             const std::function<void(std::size_t, const outcome&)>& done) {
    constexpr std::size_t slots = 4;
    std::vector<pid_t> pid(slots, 0);
    std::vector<std::size_t> which(slots, 0);
    auto path = [&](std::size_t s) { return (dir / ("damaged" + std::to_string(s) + ".har")).string(); };
    auto out = [&](std::size_t s) { return (dir / ("out" + std::to_string(s) + ".txt")).string(); };
    auto reap = [&] {
        int st = 0;
        const pid_t p = ::waitpid(-1, &st, 0);
        for (std::size_t s = 0; s < slots; ++s)
            if (pid[s] == p) {
                pid[s] = 0;
                done(which[s], judge(st, out(s)));
            }
    };
    std::fflush(nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t s = slots;
        while (s == slots) {
            s = static_cast<std::size_t>(std::find(pid.begin(), pid.end(), 0) - pid.begin());
            if (s == slots) reap();
        }
        which[s] = i;
        pid[s] = ::fork();
        if (pid[s] == 0) child_main(bytes_of(i), path(s), out(s));
    }
    while (std::find_if(pid.begin(), pid.end(), [](pid_t p) { return p != 0; }) != pid.end()) reap();
}

// ---- damage ----------------------------------------------------------------------------------

// A damaged copy of a file: cut to its first `keep` bytes, or its `span` bytes from `at`
// replaced by `patch` (an overwrite when span is the patch's size).
struct variant {
    std::string name;
    bool cut = false;
    std::size_t keep = 0;
    std::size_t at = 0;
    std::string patch;
    std::size_t span = npos;
    static constexpr std::size_t npos = std::string::npos;
    std::string bytes(const std::string& f) const {
        if (cut) return f.substr(0, keep);
        std::string g = f;
        const std::size_t n = span == npos ? patch.size() : span;
        if (at + n <= g.size()) g.replace(at, n, patch);
        return g;
    }
};

struct record_at {
    std::size_t pos;
    std::int32_t len;
};

std::vector<record_at> records_of(const std::string& f) {
    std::vector<record_at> out;
    std::size_t at = 0;
    while (at + 4 <= f.size()) {
        std::int32_t len;
        std::memcpy(&len, f.data() + at, 4);
        if (len < 0 || at + 8 + static_cast<std::size_t>(len) > f.size()) break;
        out.push_back({at, len});
        at += static_cast<std::size_t>(len) + 8;
    }
    return out;
}

template <class T>
variant with(std::string name, std::size_t at, T v) {
    return {std::move(name), false, 0, at, std::string(reinterpret_cast<const char*>(&v), sizeof v)};
}

template <class T>
T at_of(const std::string& f, std::size_t at) {
    T v{};
    if (at + sizeof v <= f.size()) std::memcpy(&v, f.data() + at, sizeof v);
    return v;
}

std::uint64_t mix(std::uint64_t x) {  // splitmix64: a fixed pseudo-random choice
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// A fixed sample of n of the pool, in pool order.
void take_sample(std::vector<variant>& pool, std::size_t n, std::uint64_t seed, std::vector<variant>& out) {
    std::vector<std::pair<std::uint64_t, std::size_t>> order;
    for (std::size_t i = 0; i < pool.size(); ++i) order.emplace_back(mix(seed * 1000003u + i), i);
    std::sort(order.begin(), order.end());
    order.resize(std::min(n, order.size()));
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    for (const auto& o : order) out.push_back(std::move(pool[o.second]));
}

// The damaged variants of a file: every cut over the first bytes, and fixed samples of the
// other cuts, of length fields made 0, negative, huge and off by one, of overwritten fields
// (counts and sizes of header records, the counts of block records), of stray bytes and of
// records left out or repeated.
std::vector<variant> variants_of(const std::string& f, std::uint64_t seed) {
    // VT_DAMAGE_SCALE=k takes k times the samples (a longer search).
    const std::size_t scale = std::getenv("VT_DAMAGE_SCALE") ? std::stoul(std::getenv("VT_DAMAGE_SCALE")) : 1;
    // The sanitizer build runs about half as many (its children cost several times as much).
    const std::size_t every_cut = VT_DAMAGE_ASAN ? 100 : 160, part = VT_DAMAGE_ASAN ? 1 : 2;
    const std::size_t cut_sample = 10 * part * scale, length_sample = 30 * part * scale,
                      field_sample = 25 * part * scale, byte_sample = 13 * part * scale,
                      record_sample = 8 * part * scale, pair_sample = 8 * part * scale;
    std::vector<variant> all, cuts, lengths, records, fields, pairs, bytes;
    const std::size_t size = f.size();
    for (std::size_t c = 0; c < size; ++c)
        (c < every_cut ? all : cuts).push_back({"cut at " + std::to_string(c), true, c, 0, {}});
    const std::vector<record_at> recs = records_of(f);
    for (std::size_t k = 0; k < recs.size(); ++k) {
        const record_at& r = recs[k];
        const std::string where = "record at " + std::to_string(r.pos) + " (L=" + std::to_string(r.len) + ")";
        const std::size_t trail = r.pos + 4 + static_cast<std::size_t>(r.len);
        for (std::int32_t v : {0, -1, INT32_MAX, r.len + 1, r.len - 1})
            lengths.push_back(with(where + ": leading length " + std::to_string(v), r.pos, v));
        lengths.push_back(with(where + ": trailing length " + std::to_string(r.len + 1), trail, r.len + 1));
        // whole records left out or repeated: the framing stays sound, the contents do not
        const std::string whole = f.substr(r.pos, static_cast<std::size_t>(r.len) + 8);
        records.push_back({where + ": left out", false, 0, r.pos, {}, whole.size()});
        records.push_back({where + ": repeated", false, 0, r.pos, whole, 0});
        const std::string payload = f.substr(r.pos + 4, static_cast<std::size_t>(r.len));
        const bool block = r.len >= 32 && payload.compare(0, 8, "        ") == 0;
        // 4-byte fields of header records: counts, sizes, string lengths, addresses
        const bool header_record = !block || (k > 0 && recs[k - 1].len == 8);
        for (std::size_t o = 0; header_record && o + 4 <= static_cast<std::size_t>(r.len); o += 4) {
            const std::size_t at = r.pos + 4 + o;
            const std::int32_t old = at_of<std::int32_t>(f, at);
            for (std::int32_t v : {0, -1, INT32_MAX, 1 << 20, old + 1})
                fields.push_back(with(where + ": int32 at +" + std::to_string(o) + " = " + std::to_string(v), at, v));
        }
        // two 4-byte fields of a header record at once: ranges and sizes that agree with each
        // other but not with the file
        for (std::size_t o1 = 0; header_record && o1 + 4 <= static_cast<std::size_t>(r.len); o1 += 4)
            for (std::size_t o2 = o1 + 4; o2 + 4 <= static_cast<std::size_t>(r.len); o2 += 4)
                for (const auto& [v1, v2] : {std::pair{INT32_MIN, INT32_MAX}, std::pair{INT32_MAX, INT32_MIN},
                                             std::pair{1 << 16, 1 << 16}, std::pair{-1, -1}}) {
                    std::string patch = payload.substr(o1, o2 + 4 - o1);
                    std::memcpy(patch.data(), &v1, 4);
                    std::memcpy(patch.data() + (o2 - o1), &v2, 4);
                    pairs.push_back({where + ": int32 at +" + std::to_string(o1) + " and +" + std::to_string(o2) +
                                         " = " + std::to_string(v1) + ", " + std::to_string(v2),
                                     false, 0, r.pos + 4 + o1, std::move(patch)});
                }
        // 8-byte fields of version-3 block records: records left, count, first index
        for (std::size_t o = 8; block && o + 8 <= 32; o += 8) {
            const std::size_t at = r.pos + 4 + o;
            const std::int64_t old = at_of<std::int64_t>(f, at);
            for (std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, INT64_MAX, std::int64_t{1} << 40, old + 1})
                fields.push_back(with(where + ": int64 at +" + std::to_string(o) + " = " + std::to_string(v), at, v));
        }
    }
    for (std::size_t at = 0; at < size; ++at) {
        for (unsigned char b : {0x00, 0xff, 0x20, 0x80})
            if (static_cast<unsigned char>(f[at]) != b)
                bytes.push_back(with("byte " + std::to_string(at) + " = " + std::to_string(b), at, b));
        for (std::int32_t v : {INT32_MAX, -1, 0x01000000})
            bytes.push_back(with("int32 at byte " + std::to_string(at) + " = " + std::to_string(v), at, v));
    }
    take_sample(cuts, cut_sample, seed, all);
    take_sample(lengths, length_sample, seed + 1, all);
    take_sample(fields, field_sample, seed + 2, all);
    take_sample(bytes, byte_sample, seed + 3, all);
    take_sample(records, record_sample, seed + 4, all);
    take_sample(pairs, pair_sample, seed + 5, all);
    return all;
}

// ---- the test --------------------------------------------------------------------------------

std::string build_file(const base_file& b, const std::string& path) {
    if (b.v3_always) vtbas1_variables::writehav3char = 'a';
    {
        writer w(path);
        b.build(w);
    }
    vtbas1_variables::writehav3char = 'y';
    return ha_test::slurp(path);
}

// The k-th record after the name record of a header (L = 4) or of a sub-header (L = 8).
record_at record_after(const std::string& f, const std::string& name, std::size_t k) {
    const std::vector<record_at> recs = records_of(f);
    for (std::size_t i = 0; i + k < recs.size(); ++i) {
        const std::string p = f.substr(recs[i].pos + 4, static_cast<std::size_t>(recs[i].len));
        if ((recs[i].len == 4 && p == name) || (recs[i].len == 8 && p == "    " + name)) return recs[i + k];
    }
    ADD_FAILURE() << "no record " << name;
    return {};
}

struct DamageDir {
    std::filesystem::path dir;
    void make(const std::string& tag) {
        dir = std::filesystem::temp_directory_path() / ("vt_damaged_" + std::to_string(::getpid()) + "_" + tag);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        read_write_error_handler::reset();
    }
    void drop() { std::filesystem::remove_all(dir); }
};

struct Damaged : ::testing::TestWithParam<std::size_t>, DamageDir {
    void SetUp() override { make(std::to_string(GetParam())); }
    void TearDown() override { drop(); }
};

TEST_P(Damaged, EndsInSuccessOrTheStop) {
    const base_file& b = base_files()[GetParam()];
    const std::string good_path = (dir / "good.har").string();
    const std::string good = build_file(b, good_path);
    ASSERT_GT(good.size(), 0u);
    // The undamaged file reads in this process too, which also binds every routine the
    // children call once, here.
    {
        vt_output::terminal_capture quiet;
        const std::vector<std::string> d = read_everything(good_path);
        ASSERT_FALSE(d.empty());
        har_files::remove_har_file_index(unit);
        std::string msg;
        vtio::close_unit(unit, false, msg);
    }
    outcome base;
    run_all(dir, 1, [&](std::size_t) { return good; }, [&](std::size_t, const outcome& o) { base = o; });
    ASSERT_TRUE(base.ok) << base.why;
    ASSERT_FALSE(base.digest.empty()) << "the undamaged file must read";
    const std::set<std::string> good_reads(base.digest.begin(), base.digest.end());

    std::vector<variant> vs = variants_of(good, GetParam() + 1);
    // VT_DAMAGE_ONLY="<regular expression>" runs only the variants whose names it finds.
    if (const char* only = std::getenv("VT_DAMAGE_ONLY")) {
        const std::regex re(only);
        std::erase_if(vs, [&](const variant& v) { return !std::regex_search(v.name, re); });
    }
    std::size_t failures = 0;
    run_all(dir, vs.size(), [&](std::size_t i) { return vs[i].bytes(good); }, [&](std::size_t i, const outcome& o) {
        const variant& v = vs[i];
        if (!o.ok) {
            if (++failures <= 10) ADD_FAILURE() << b.name << ", " << v.name << ": " << o.why;
            return;
        }
        // A cut file that reads must give headers of the original, read exactly as before.
        if (v.cut)
            for (const std::string& d : o.digest)
                if (good_reads.count(d) == 0 && ++failures <= 10)
                    ADD_FAILURE() << b.name << ", " << v.name << ": silently different result " << d;
    });
    if (failures > 10) ADD_FAILURE() << failures << " failing variants in all";
}

INSTANTIATE_TEST_SUITE_P(Files, Damaged, ::testing::Range<std::size_t>(0, 5),
                         [](const ::testing::TestParamInfo<std::size_t>& i) {
                             return std::string(base_files()[i.param].name);
                         });

// Damage that once crashed, overflowed or asked for gigabytes, each with the stop it must give.
struct Targeted : ::testing::Test, DamageDir {
    void SetUp() override { make("targeted"); }
    void TearDown() override { drop(); }
};

TEST_F(Targeted, EachEndsInItsStop) {
    struct field {
        std::size_t offset;  // in the payload
        std::int64_t value;
        std::size_t width;
    };
    struct damage {
        const char* what;
        std::size_t file;
        const char* name;     // header or sub-header
        std::size_t record;   // records after its name record
        std::vector<field> fields;
        int code;
        const char* message;
    };
    const damage cases[] = {
        {"string length of a 1C header near 2^29", 0, "C4  ", 1, {{88, 0x20000000, 4}}, 4, "E-Record length mismatch"},
        {"2R record with rows and columns over all integers", 0, "R23 ", 2,
         {{16, INT32_MIN, 4}, {20, INT32_MAX, 4}, {24, INT32_MIN, 4}, {28, INT32_MAX, 4}}, 4,
         "E-Record length mismatch"},
        {"RE header whose set of known elements is huge", 1, "COEF", 1, {{84, INT32_MAX, 4}}, 4,
         "E-Sub-header larger than its file"},
        {"version-3 block whose records-left count is the largest integer", 3, "DATA", 3, {{8, INT64_MAX, 8}}, 4,
         "E-Record length mismatch"},
        {"version-3 block whose records-left count is negative", 3, "DATA", 3, {{8, -1, 8}}, 4, "nrec problem"},
        {"version-3 sizes whose product is beyond every integer", 3, "DATA", 1,
         {{28, INT32_MAX, 4}, {32, INT32_MAX, 4}, {36, INT32_MAX, 4}}, 4, "E-Count out of range in header record"},
        {"old-layout sizes whose product is beyond every integer", 1, "RL  ", 1,
         {{84, INT32_MAX, 4}, {88, INT32_MAX, 4}, {92, INT32_MAX, 4}, {96, INT32_MAX, 4}}, 4,
         "E-Count out of range in header record"},
    };
    for (const damage& c : cases) {
        const std::string path = (dir / ("good" + std::to_string(c.file) + ".har")).string();
        std::string f = build_file(base_files()[c.file], path);
        const record_at r = record_after(f, c.name, c.record);
        for (const field& x : c.fields) std::memcpy(f.data() + r.pos + 4 + x.offset, &x.value, x.width);
        outcome got;
        run_all(dir, 1, [&](std::size_t) { return f; }, [&](std::size_t, const outcome& o) { got = o; });
        EXPECT_TRUE(got.ok) << c.what << ": " << got.why;
        EXPECT_EQ(got.code, c.code) << c.what << "\n" << got.text;
        EXPECT_NE(got.text.find(c.message), std::string::npos) << c.what << "\n" << got.text;
    }
}

// Inputs that fuzzing found, read as every header is read above: each ends in its stop.
TEST_F(Targeted, FuzzFindingsEndInTheirStop) {
    struct finding {
        const char* file;
        int code;
        const char* message;
    };
    const finding cases[] = {
        {"overflow-general-read-bounds", 1,
         " %% Reading header \"COEF\": the sizes of the array multiply beyond every integer.\n"},
    };
    for (const finding& c : cases) {
        std::ifstream in(std::string(VT_TEST_DATA_DIR) + "/../../fuzz/corpus/fuzz_ha_open_read/" + c.file,
                         std::ios::binary);
        const std::string f{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(f.empty()) << c.file;
        outcome got;
        run_all(dir, 1, [&](std::size_t) { return f; }, [&](std::size_t, const outcome& o) { got = o; });
        EXPECT_TRUE(got.ok) << c.file << ": " << got.why;
        EXPECT_EQ(got.code, c.code) << c.file << "\n" << got.text;
        EXPECT_NE(got.text.find(c.message), std::string::npos) << c.file << "\n" << got.text;
    }
}

// The opener walks over the data records of old-layout headers checking both lengths of each:
// a trailing length that differs from the leading one, a negative length, and a file cut inside
// the last trailing length each end in their stop, in the middle of the file and at its end.
TEST_F(Targeted, OpenersWalkChecksBothLengthsOfEveryRecord) {
    struct damage {
        const char* what;
        const char* name;    // header
        std::size_t record;  // records after its name record
        bool trailing;       // the trailing length, else the leading one
        std::int32_t value;
        const char* message;
    };
    const damage cases[] = {
        {"trailing length of a 2R data record", "R23 ", 2, true, 1000, "E-Record length mismatch"},
        {"negative leading length of a 2R data record", "R23 ", 2, false, -8, "E-Record length mismatch"},
        {"trailing length of the last record of the file", "I22 ", 2, true, 7, "E-Record length mismatch"},
        {"leading length of the last record beyond the file", "I22 ", 2, false, 4000, "E-End of file during read"},
    };
    for (const damage& c : cases) {
        const std::string path = (dir / "good0.har").string();
        std::string f = build_file(base_files()[0], path);
        const record_at r = record_after(f, c.name, c.record);
        const std::size_t at = c.trailing ? r.pos + 4 + static_cast<std::size_t>(r.len) : r.pos;
        std::memcpy(f.data() + at, &c.value, 4);
        outcome got;
        run_all(dir, 1, [&](std::size_t) { return f; }, [&](std::size_t, const outcome& o) { got = o; });
        EXPECT_TRUE(got.ok) << c.what << ": " << got.why;
        EXPECT_EQ(got.code, 4) << c.what << "\n" << got.text;
        EXPECT_NE(got.text.find(c.message), std::string::npos) << c.what << "\n" << got.text;
        EXPECT_NE(got.text.find("parse_next_header"), std::string::npos) << c.what << "\n" << got.text;
    }
    // Cut inside the last trailing length.
    const std::string path = (dir / "good0.har").string();
    std::string f = build_file(base_files()[0], path);
    f.resize(f.size() - 2);
    outcome got;
    run_all(dir, 1, [&](std::size_t) { return f; }, [&](std::size_t, const outcome& o) { got = o; });
    EXPECT_TRUE(got.ok) << got.why;
    EXPECT_EQ(got.code, 4) << got.text;
    EXPECT_NE(got.text.find("E-End of file during read"), std::string::npos) << got.text;
}

// The opener skips a version-3 data block by the lengths and heads of its records: a trailing
// length that differs, a blank field that is not blank, a count of records left that does not
// count down and a leading length beyond the file each end in their stop there.
TEST_F(Targeted, VersionThreeBlockSkipChecksEveryRecord) {
    struct damage {
        const char* what;
        std::size_t at;  // from the record's start; 0 is its leading length
        std::int64_t value;
        std::size_t width;
        bool trailing;   // `at` counts from the trailing length instead
        const char* message;
    };
    const damage cases[] = {
        {"trailing length of the block record", 0, 1000, 4, true, "E-Record length mismatch"},
        {"blank field of the block record", 4, 0x41, 1, false, "E-Nonblank at start of record"},
        {"records-left count of zero", 12, 0, 8, false, "nrec problem"},
        {"leading length beyond the file", 0, 0x40000000, 4, false, "E-End of file during read"},
    };
    for (const damage& c : cases) {
        const std::string path = (dir / "good3.har").string();
        std::string f = build_file(base_files()[3], path);
        const record_at r = record_after(f, "DATA", 3);
        const std::size_t at = (c.trailing ? r.pos + 4 + static_cast<std::size_t>(r.len) : r.pos) + c.at;
        std::memcpy(f.data() + at, &c.value, c.width);
        outcome got;
        run_all(dir, 1, [&](std::size_t) { return f; }, [&](std::size_t, const outcome& o) { got = o; });
        EXPECT_TRUE(got.ok) << c.what << ": " << got.why;
        EXPECT_EQ(got.code, 4) << c.what << "\n" << got.text;
        EXPECT_NE(got.text.find(c.message), std::string::npos) << c.what << "\n" << got.text;
        EXPECT_NE(got.text.find("skip_data_block_v3"), std::string::npos) << c.what << "\n" << got.text;
    }
}

// The opener walks long blocks reading the ends of many records at once (and a short bounds
// record with the end of the values record before it): damage to a record in the middle of such
// a walk, and a file cut there, end in the stop that record gives, in old-layout matrices and
// slabs and in a version-3 block. Also behind a first header of 6 MB, in a file large enough
// (even when cut) that the walk reads the ends through a mapping of the file's pages.
class OpenersWalkOverLongBlocks : public Targeted, public ::testing::WithParamInterface<bool> {};

TEST_P(OpenersWalkOverLongBlocks, ChecksEveryRecord) {
    const std::string path = (dir / "long.har").string();
    std::string good;
    {
        writer w(path);
        // Each beyond the part of the file that one buffer of the unit holds.
        auto m = reals(3996 * 100), rl = reals(7996 * 40), v3 = reals(7996 * 40 + 3), pad = reals(1'500'000);
        if (GetParam()) w.put("PAD2", 'r', dims_of(pad, {15'000, 100}), "six megabytes first");
        w.put("R2BG", 'r', dims_of(m, {3996 * 25, 4}), "a hundred matrix records");
        w.put("RLBG", 'r', dims_of(rl, {7996, 5, 8}), "forty slabs");
        w.put("V3BG", 'r', dims_of(v3, {7996 * 40 + 3}), "forty-one block records", "", nullptr, 3);
    }
    good = ha_test::slurp(path);
    struct damage {
        const char* what;
        const char* name;    // header or sub-header
        std::size_t record;  // records after its name record
        std::size_t at;      // from the record's start; 0 is its leading length
        bool trailing;       // `at` counts from the trailing length instead
        std::int64_t value;
        std::size_t width;   // 0: the file is cut there
        const char* message;
        const char* caller;
    };
    const damage cases[] = {
        {"trailing length of a 2R record", "R2BG", 90, 0, true, 7, 4, "E-Record length mismatch", "parse_next_header"},
        {"negative leading length of a 2R record", "R2BG", 91, 0, false, -8, 4, "E-Record length mismatch",
         "parse_next_header"},
        {"2R file cut", "R2BG", 90, 5000, false, 0, 0, "E-End of file during read", "parse_next_header"},
        {"trailing length of an RL values record", "RLBG", 4 + 2 * 35, 0, true, 9, 4, "E-Record length mismatch",
         "parse_next_header"},
        {"trailing length of an RL bounds record", "RLBG", 3 + 2 * 36, 0, true, 9, 4, "E-Record length mismatch",
         "parse_next_header"},
        {"leading length of an RL bounds record", "RLBG", 3 + 2 * 36, 0, false, 60, 4, "E-Record length mismatch",
         "parse_next_header"},
        {"RL file cut inside a bounds record", "RLBG", 3 + 2 * 36, 30, false, 0, 0, "E-End of file during read",
         "parse_next_header"},
        {"trailing length of a block record", "DATA", 3 + 36, 0, true, 1000, 4, "E-Record length mismatch",
         "skip_data_block_v3"},
        {"blank field of a block record", "DATA", 3 + 36, 4, false, 0x41, 1, "E-Nonblank at start of record",
         "skip_data_block_v3"},
        {"records left of a block record", "DATA", 3 + 36, 12, false, 7, 8, "nrec problem", "skip_data_block_v3"},
        {"block cut", "DATA", 3 + 36, 100, false, 0, 0, "E-End of file during read", "skip_data_block_v3"},
    };
    for (const damage& c : cases) {
        std::string f = good;
        const record_at r = record_after(f, c.name, c.record);
        const std::size_t at = (c.trailing ? r.pos + 4 + static_cast<std::size_t>(r.len) : r.pos) + c.at;
        if (c.width == 0) f.resize(at);
        else std::memcpy(f.data() + at, &c.value, c.width);
        outcome got;
        run_all(dir, 1, [&](std::size_t) { return f; }, [&](std::size_t, const outcome& o) { got = o; });
        EXPECT_TRUE(got.ok) << c.what << ": " << got.why;
        EXPECT_EQ(got.code, 4) << c.what << "\n" << got.text;
        EXPECT_NE(got.text.find(c.message), std::string::npos) << c.what << "\n" << got.text;
        EXPECT_NE(got.text.find(c.caller), std::string::npos) << c.what << "\n" << got.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Targeted, OpenersWalkOverLongBlocks, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BehindSixMegabytes" : "Alone"; });

}  // namespace
