# The product sends the customer's user name and password to the resolve-portal endpoint, so a
# product built with an endpoint that is not HTTPS would send them in the clear. Empty (or only
# blanks) selects the built-in fallback portal and stays allowed.
function(tiravond_check_resolve_portal_url url)
  string(STRIP "${url}" stripped)
  if(stripped STREQUAL "")
    return()
  endif()
  if(NOT stripped MATCHES "^https://[^/?#]+")
    message(FATAL_ERROR
      "TIRAVOND_RESOLVE_PORTAL_URL must be an https address (or empty for the fallback portal): \"${url}\"")
  endif()
endfunction()

# cmake -DURL=... -P ResolvePortalSetting.cmake: the same check alone (the tests run it).
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tiravond_check_resolve_portal_url("${URL}")
endif()
