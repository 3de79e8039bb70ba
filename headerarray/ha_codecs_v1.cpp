// The old-layout members of the codec family: one line each over the template.
#include "headerarray/ha_codecs_v1.hpp"

#include "headerarray/ha_codec_v1.hpp"

using namespace ha_codec;

namespace har_data_write_r_r {
void write_header_r_r_v1(std::int32_t unitnr, ha_view<const float> array, indexing_types::indexer& index,
                         std::int64_t nnon_zero, bool issparse) {
    // The kind handed to the template has to fit the element type of array: kind_r goes with
    // float, kind_i with std::int32_t and kind_d with double.
    write_header_v1<kind_r>(unitnr, array, index, nnon_zero, issparse, "r_r", v1_r_r_sites);
}
void read_header_r_r_v1(std::int32_t unitnr, ha_view<float> array, indexing_types::indexer& index, bool issparse) {
    read_header_v1<kind_r>(unitnr, array, index, issparse, "r_r", v1_r_r_sites);
}
}  // namespace har_data_write_r_r

namespace har_data_write_i_r {
void write_header_i_r_v1(std::int32_t unitnr, ha_view<const std::int32_t> array, indexing_types::indexer& index,
                         std::int64_t nnon_zero, bool issparse) {
    // The integer writer passes the same v1_r_r_sites as the r_r pair, so a change to that table
    // reaches this member too.
    write_header_v1<kind_i>(unitnr, array, index, nnon_zero, issparse, "i_r", v1_r_r_sites);
}
}  // namespace har_data_write_i_r

namespace har_data_write_d_r {
void write_header_d_r_v1(std::int32_t unitnr, ha_view<const double> array, indexing_types::indexer& index,
                         std::int64_t nnon_zero, bool issparse) {
    write_header_v1<kind_d>(unitnr, array, index, nnon_zero, issparse, "d_r", v1_r_r_sites);
}
}  // namespace har_data_write_d_r

namespace har_data_write_r_d {
void read_header_r_d_v1(std::int32_t unitnr, ha_view<double> array, indexing_types::indexer& index, bool issparse) {
    // Of the six members here this one alone has its own sites table; the other five share
    // v1_r_r_sites.
    read_header_v1<kind_d>(unitnr, array, index, issparse, "r_d", v1_r_d_sites);
}
}  // namespace har_data_write_r_d

namespace har_data_write_r_i {
void read_header_r_i_v1(std::int32_t unitnr, ha_view<std::int32_t> array, indexing_types::indexer& index,
                        bool issparse) {
    // No rounding happens at this level: array is passed on as it is, and the conversion is left
    // to read_header_v1 through kind_i.
    read_header_v1<kind_i>(unitnr, array, index, issparse, "r_i", v1_r_r_sites);
}
}  // namespace har_data_write_r_i
