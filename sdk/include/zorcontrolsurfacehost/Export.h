#pragma once

// Classes and functions the embedding application links against; the rest stays hidden.
#define ZORCSH_API __attribute__((visibility("default")))
