#pragma once
// libcurl, opened on the first call rather than by the loader at start: the program starts
// without it and its TLS, Kerberos and LDAP libraries. Each call forwards to libcurl's function
// of the same name; when libcurl cannot be opened, calls fail as libcurl's own do on a failure
// (CURLE_FAILED_INIT, a null handle or list) and easy_strerror says why.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

namespace lazycurl {

CURLcode global_init(long flags);
CURL* easy_init();
void easy_cleanup(CURL* h);
CURLcode easy_perform(CURL* h);
const char* easy_strerror(CURLcode code);
CURLcode easy_setopt(CURL* h, CURLoption option, long value);
CURLcode easy_setopt(CURL* h, CURLoption option, const void* value);
CURLcode easy_setopt(CURL* h, CURLoption option, curl_write_callback value);
CURLcode easy_getinfo(CURL* h, CURLINFO info, long* value);
curl_slist* slist_append(curl_slist* list, const char* text);
void slist_free_all(curl_slist* list);
curl_mime* mime_init(CURL* h);
void mime_free(curl_mime* mime);
curl_mimepart* mime_addpart(curl_mime* mime);
CURLcode mime_data(curl_mimepart* part, const char* data, size_t size);
CURLcode mime_type(curl_mimepart* part, const char* type);
CURLcode mime_encoder(curl_mimepart* part, const char* encoder);
CURLcode mime_filedata(curl_mimepart* part, const char* file);

} // namespace lazycurl
