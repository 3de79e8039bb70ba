// Header facts for the typed reads.
#include "headerarray/vt_header_interface.hpp"

#include "headerarray/har_files.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_lists.hpp"
#include "runtime/vt_text.hpp"

namespace vt_header_interface {

void get_header_info(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                     std::string* lname, std::vector<std::int32_t>* dims, std::int32_t* c_len, char* data_type,
                     std::string* dtype, std::int32_t* version) {
    har_files::header_index* hindex = nullptr;
    har_files::get_header_index(unitnr, header, hindex, false);
    har_files::header_info* hinfo = nullptr;
    har_files::get_subheader_info(unitnr, header, hinfo, subheader);
    if (lname != nullptr) {
        lname->clear();
        // The long name is the first string of the friend whose role is LongName.
        har_files::header_info* fr = nullptr;
        str sname;
        header_index_types::get_header_friend_by_role(hindex, hinfo->friends_list, "LongName", fr, sname);
        if (fr != nullptr) {
            const auto& d = fr->in_data;
            if (d.thisdata == 's' && d.str_dat.size > 0) *lname = d.str_dat(1).chars();
            else if (d.thisdata == 'c' && d.c_dat.size > 0)
                *lname = std::string(&d.c_dat(1), static_cast<std::size_t>(std::min<std::int64_t>(d.c_len, d.c_dat.size)));
            header_info_types::header_info_release(fr);
        }
        lname->resize(vt::len_trim(*lname));
    }
    if (dims != nullptr) *dims = hinfo->onfile_dim.value_or(std::vector<std::int32_t>{});
    if (c_len != nullptr) *c_len = hinfo->onfile_clen;
    if (data_type != nullptr) *data_type = hinfo->data_type;
    if (dtype != nullptr) *dtype = hinfo->onfile_dtype;
    if (version != nullptr) *version = hindex->headerversion;
    header_info_types::header_info_release(hinfo);
    header_index_types::header_index_release(hindex);
}

}  // namespace vt_header_interface
