// The site origin: the service host and its "www." form over https. Shared
// by the navigation rule, the page commands and the engine's top-level guard.
#pragma once

#include <array>
#include <string>

namespace veskor {

class Url;

// The service host, then its "www." form: the only hosts of the site origin.
const std::array<std::string, 2>& site_hosts();

// https, no explicit port, host one of site_hosts(); nothing else is looked at.
bool is_site_url(const Url& url);

}  // namespace veskor
