// The library calls that belong to no one query record: set-up, sign-on,
// the end of a query, sign-off, tear-down and the texts of return codes.
#pragma once

#include <string_view>

#include "client/library_types.h"

namespace nimbrel {

/// Sets the library up, handing it the argument vector as the entry point received it.
std::int16_t setUpLibrary(char** argv);

/// Tears the library down; its result is of no use to anyone.
void tearDownLibrary();

/// Who signs on: NUL-terminated wide texts, which the library may read
/// until sign-off.
struct SignOnNames {
    const char16_t* nodename;
    const char16_t* adminid;
    const char16_t* adminpw;
};

/// Signs on as the administrator `names.adminid` for the node `names.nodename`; sets `handle`.
std::int16_t signOn(const SignOnNames& names, Handle& handle);

/// Signs off.
std::int16_t signOff(Handle handle);

/// Ends the open query.
std::int16_t endQuery(Handle handle);

/// Fetches the text of `rc` into `buffer` and returns it; an empty text when
/// the library writes none.
std::u16string_view returnCodeText(Handle handle, std::int16_t rc, RcText& buffer);

}  // namespace nimbrel
