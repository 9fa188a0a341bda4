#pragma once
// A request's parameters, read from its query and its body by the cloud itself: the library's own
// form reader stops at 8 KB, below what the cloud's operations send (log text, purchase lists).
#include <cstddef>

#include "localcloud/cloud/RequestSignature.h"

namespace httplib {
class ContentReader;
struct Request;
struct Response;
}  // namespace httplib

namespace localcloud {

struct RequestForm {
    Parameters parameters;
    // The HTTP status the request is refused with (413 too large, 400 unreadable); 0 when read.
    int refusal = 0;
};

// Query first, then the body's URL-encoded fields or multipart fields (file parts are skipped);
// a key given twice keeps its last value. A body above `maxBody` bytes is refused, and read to its
// end without being kept, so that the connection stays in step for the reply and the next request.
RequestForm readRequestForm(const httplib::Request& request, const httplib::Response& response,
                            const httplib::ContentReader& reader, std::size_t maxBody);

}  // namespace localcloud
