// Boost.JSON compiled into this test program, which it needs without its library.
#include <boost/json/src.hpp>
