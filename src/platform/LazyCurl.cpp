/*
 * Forwards a fixed set of libcurl calls through function pointers looked up at run time instead of
 * linked symbols. Each wrapper asks api() for the table and calls through it only when loaded is
 * true; otherwise it returns a failure value or, for the cleanup calls, does nothing. A new
 * function needs a field in Api, a resolve line in api() and a wrapper.
 */
#include "platform/LazyCurl.h"

#include "platform/LazyLibrary.h"

namespace lazycurl {

namespace {

struct Api {
    // While this is false the pointers below may be null, so no wrapper calls one before testing
    // it.
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    // Declared variadic like libcurl's own function: a call through a pointer type without the
    // "..." would be undefined behaviour.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
    curl_mime* (*mime_init)(CURL*) = nullptr;
    void (*mime_free)(curl_mime*) = nullptr;
    curl_mimepart* (*mime_addpart)(curl_mime*) = nullptr;
    CURLcode (*mime_data)(curl_mimepart*, const char*, size_t) = nullptr;
    CURLcode (*mime_type)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_encoder)(curl_mimepart*, const char*) = nullptr;
    CURLcode (*mime_filedata)(curl_mimepart*, const char*) = nullptr;
};

const Api& api()
{
    return lazylib::openOnce<Api>("libcurl.so.4", [](void* lib, Api& r) {
        using lazylib::resolve;
        // The && chain stops at the first resolve that returns false, so true means every one
        // succeeded. A field left out here would stay null, and its wrapper would call it.
        return resolve(lib, r.global_init, "curl_global_init") && resolve(lib, r.easy_init, "curl_easy_init")
               && resolve(lib, r.easy_cleanup, "curl_easy_cleanup") && resolve(lib, r.easy_perform, "curl_easy_perform")
               && resolve(lib, r.easy_strerror, "curl_easy_strerror") && resolve(lib, r.easy_setopt, "curl_easy_setopt")
               && resolve(lib, r.easy_getinfo, "curl_easy_getinfo") && resolve(lib, r.slist_append, "curl_slist_append")
               && resolve(lib, r.slist_free_all, "curl_slist_free_all") && resolve(lib, r.mime_init, "curl_mime_init")
               && resolve(lib, r.mime_free, "curl_mime_free") && resolve(lib, r.mime_addpart, "curl_mime_addpart")
               && resolve(lib, r.mime_data, "curl_mime_data") && resolve(lib, r.mime_type, "curl_mime_type")
               && resolve(lib, r.mime_encoder, "curl_mime_encoder") && resolve(lib, r.mime_filedata, "curl_mime_filedata");
    });
}

} // namespace

CURLcode global_init(long flags) { return api().loaded ? api().global_init(flags) : CURLE_FAILED_INIT; }
CURL* easy_init() { return api().loaded ? api().easy_init() : nullptr; }
void easy_cleanup(CURL* h)
{
    if (api().loaded)
        api().easy_cleanup(h);
}
CURLcode easy_perform(CURL* h) { return api().loaded ? api().easy_perform(h) : CURLE_FAILED_INIT; }
const char* easy_strerror(CURLcode code)
{
    return api().loaded ? api().easy_strerror(code) : "libcurl.so.4 could not be loaded";
}
// libcurl reads a numeric option as a long from its variable arguments; the typed parameter
// converts an int before it gets there.
CURLcode easy_setopt(CURL* h, CURLoption option, long value)
{
    return api().loaded ? api().easy_setopt(h, option, value) : CURLE_FAILED_INIT;
}
CURLcode easy_setopt(CURL* h, CURLoption option, const void* value)
{
    return api().loaded ? api().easy_setopt(h, option, value) : CURLE_FAILED_INIT;
}
// A function pointer does not convert to const void* by itself, so callbacks need this overload.
CURLcode easy_setopt(CURL* h, CURLoption option, curl_write_callback value)
{
    return api().loaded ? api().easy_setopt(h, option, value) : CURLE_FAILED_INIT;
}
// Only for infos that libcurl returns as a long, since it writes through this pointer.
CURLcode easy_getinfo(CURL* h, CURLINFO info, long* value)
{
    return api().loaded ? api().easy_getinfo(h, info, value) : CURLE_FAILED_INIT;
}
// Null means failure and leaves the given list as it was, so keep the old pointer until the result
// is checked.
curl_slist* slist_append(curl_slist* list, const char* text)
{
    return api().loaded ? api().slist_append(list, text) : nullptr;
}
void slist_free_all(curl_slist* list)
{
    if (api().loaded)
        api().slist_free_all(list);
}
curl_mime* mime_init(CURL* h) { return api().loaded ? api().mime_init(h) : nullptr; }
void mime_free(curl_mime* mime)
{
    if (api().loaded)
        api().mime_free(mime);
}
curl_mimepart* mime_addpart(curl_mime* mime) { return api().loaded ? api().mime_addpart(mime) : nullptr; }
CURLcode mime_data(curl_mimepart* part, const char* data, size_t size)
{
    return api().loaded ? api().mime_data(part, data, size) : CURLE_FAILED_INIT;
}
CURLcode mime_type(curl_mimepart* part, const char* type)
{
    return api().loaded ? api().mime_type(part, type) : CURLE_FAILED_INIT;
}
CURLcode mime_encoder(curl_mimepart* part, const char* encoder)
{
    return api().loaded ? api().mime_encoder(part, encoder) : CURLE_FAILED_INIT;
}
CURLcode mime_filedata(curl_mimepart* part, const char* file)
{
    return api().loaded ? api().mime_filedata(part, file) : CURLE_FAILED_INIT;
}

} // namespace lazycurl
