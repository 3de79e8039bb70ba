// Formatted numbers as a classic formatted write gives them, and list-directed reads of one value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtfmt {

// Kinds of edit descriptor the engine writes.
enum class EditKind : std::uint8_t { bad, i, f, e, es, en, d, g, l };

// One parsed edit descriptor, e.g. "1PG15.7E2" = {g, scale 1, w 15, d 7, e 2}.
struct EditDescriptor {
    EditKind kind = EditKind::bad;
    int scale = 0;  // kP in front; 0 when absent
    int w = 0;      // field width; 0 means as narrow as the value allows (I0, F0.d)
    int d = -1;     // decimals (F, E, D, ES, EN), significant digits (G), least digits (Iw.m); -1 absent
    int e = -1;     // exponent digits (Ee); -1 absent
};

// Largest width, decimal or exponent count the parser accepts.
inline constexpr int max_descriptor_number = 1000;

// Parses one descriptor. Blanks, lower-case letters and one pair of enclosing parentheses are
// accepted ("(1P,G15.7E2)"). Returns false, with `out.kind` = bad, on anything else.
bool parse_descriptor(std::string_view text, EditDescriptor& out);

// Writers that append the field to `out`. A value that does not fit gives `w` asterisks.
// A descriptor of the wrong kind for the value (F for an integer, I for a real) appends nothing
// and returns false.
bool append_int(std::string& out, std::int64_t value, const EditDescriptor& desc);
bool append_real(std::string& out, double value, const EditDescriptor& desc);
bool append_real(std::string& out, float value, const EditDescriptor& desc);
bool append_logical(std::string& out, bool value, const EditDescriptor& desc);

// Writes an integer under an edit descriptor such as "I0", "I5", "I5.3".
// A value that does not fit its width gives asterisks; a bad descriptor gives "".
std::string format_int(std::int64_t value, std::string_view descriptor);

// Writes a real under an edit descriptor such as "F10.3", "E15.7", "1PE15.7E2", "ES12.4",
// "EN12.4", "D15.7", "G15.7", "1PG15.7E2". The float overload formats the single-precision value
// (G chooses between fixed and exponent form with single-precision arithmetic, as the classic
// run time does). A bad descriptor gives "".
std::string format_real(double value, std::string_view descriptor);
std::string format_real(float value, std::string_view descriptor);

// Writes a logical under "Lw": "T" or "F" right-aligned in w characters.
std::string format_logical(bool value, std::string_view descriptor);

// Status of a list-directed read that found a value it could not take (not a number of the
// target's kind, or out of its range); the classic run time's code for a bad list value.
inline constexpr int read_status_bad_value = 5010;
inline constexpr int read_status_end_of_file = -1;

// List-directed read of one value from a text (an internal record): leading blanks skipped; a
// blank, comma or slash ends the value; a null value (empty field before a comma, "r*" or a
// slash) leaves `value` unchanged and gives 0. A repeat count "r*c" reads c.
// Returns 0 on success, -1 when the text holds nothing but blanks (end of file), and
// read_status_bad_value on a bad value or one out of the target's range (then `value` is
// unchanged).
int read_list_int(std::string_view text, std::int32_t& value);
int read_list_int8(std::string_view text, std::int64_t& value);
int read_list_real(std::string_view text, float& value);
int read_list_double(std::string_view text, double& value);

// One value written alone: the whole token (an optional sign, then the number; no blanks,
// separators or repeat count) must be a value of the target's kind. Returns 0, or
// read_status_bad_value with `value` unchanged.
int read_value_int(std::string_view token, std::int32_t& value);
int read_value_real(std::string_view token, float& value);
int read_value_double(std::string_view token, double& value);

// A list-directed read of `count` values that may continue over several records, one record
// at a time: values are separated by blanks, tabulators or commas, and "r*c" stands for r
// values c. The values go to out[0], out[stride], ... Null values (an empty field between
// commas, "r*"), slashes and any value beyond the `count`-th are refused with
// read_status_bad_value, so that nothing is left stale or dropped silently. state.done tells how
// many values have been read.
struct ListState {
    std::size_t done = 0;
    bool value_since_comma = false;
};
int read_list_record(std::string_view record, float* out, std::size_t stride, std::size_t count, ListState& state);
int read_list_record(std::string_view record, double* out, std::size_t stride, std::size_t count, ListState& state);
int read_list_record(std::string_view record, std::int32_t* out, std::size_t stride, std::size_t count,
                     ListState& state);

}  // namespace vtfmt
