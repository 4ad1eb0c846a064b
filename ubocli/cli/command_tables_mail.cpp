// The mail notification commands and their event switches.

#include "ubocli/cli/command_tables.h"

namespace ubo {
namespace {

// The event switches of "mail clear message". /computer and /domain take a string, and every other
// switch is boolean. The numbers span 864 to 914 but do not follow row order: for example,
// /config_change is 878 between 869 and 867, and /battery_good (873) sits after the recondition
// switches (874 to 877). Most rows carry 0x309, while /ss_almost_full and /ss_full carry 0x209
// here, as they do in the show and set lists.
constexpr SwitchRow kMailClearMessageSwitchRows[] = {
    {"/computer", "string", 0x309, 864},
    {"/domain", "string", 0x309, 865},
    {"/all", "boolean", 0x309, 866},
    {"/battery", "boolean", 0x309, 869},
    {"/config_change", "boolean", 0x309, 878},
    {"/container", "boolean", 0x309, 867},
    {"/fatal", "boolean", 0x309, 868},
    {"/smart", "boolean", 0x309, 909},
    {"/battery_dead", "boolean", 0x309, 870},
    {"/battery_low_improving", "boolean", 0x309, 871},
    {"/battery_low_degrading", "boolean", 0x309, 872},
    {"/battery_recondition_start", "boolean", 0x309, 874},
    {"/battery_dead_finished_recondition", "boolean", 0x309, 875},
    {"/battery_low_finished_recondition", "boolean", 0x309, 876},
    {"/battery_good_finished_recondition", "boolean", 0x309, 877},
    {"/battery_good", "boolean", 0x309, 873},
    {"/adapter_failure", "boolean", 0x309, 879},
    {"/container_change", "boolean", 0x309, 880},
    {"/drive_letter", "boolean", 0x309, 881},
    {"/file_system", "boolean", 0x309, 882},
    {"/pause", "boolean", 0x309, 883},
    {"/resumed", "boolean", 0x309, 884},
    {"/failover_change", "boolean", 0x309, 885},
    {"/enclosure_fan", "boolean", 0x309, 886},
    {"/enclosure_fan_change", "boolean", 0x309, 887},
    {"/enclosure_power", "boolean", 0x301, 888},
    {"/enclosure_power_change", "boolean", 0x309, 889},
    {"/enclosure_temp_abnormal", "boolean", 0x309, 890},
    {"/enclosure_temp_over", "boolean", 0x309, 891},
    {"/not_mirror", "boolean", 0x309, 892},
    {"/mirror_no_space", "boolean", 0x309, 893},
    {"/no_unmirror", "boolean", 0x309, 894},
    {"/mirror_failover", "boolean", 0x309, 895},
    {"/mirror_no_create", "boolean", 0x309, 896},
    {"/mirror_no_failover", "boolean", 0x309, 897},
    {"/mirror_drive_failure", "boolean", 0x309, 898},
    {"/r5_rebuild_start", "boolean", 0x309, 899},
    {"/r5_rebuild_restart", "boolean", 0x309, 900},
    {"/r5_drive_failure", "boolean", 0x309, 901},
    {"/r5_no_rebuild", "boolean", 0x309, 902},
    {"/r5_no_scrub", "boolean", 0x309, 903},
    {"/r5_no_failover", "boolean", 0x309, 904},
    {"/r5_no_space", "boolean", 0x309, 905},
    {"/r5_rebuild_done", "boolean", 0x309, 906},
    {"/smart_fpt_exceeded", "boolean", 0x309, 910},
    {"/smart_fpt_test", "boolean", 0x309, 911},
    {"/smart_warning", "boolean", 0x309, 912},
    {"/smart_warning_temp", "boolean", 0x309, 913},
    {"/smart_warning_degraded", "boolean", 0x309, 914},
    {"/ss_almost_full", "boolean", 0x209, 907},
    {"/ss_full", "boolean", 0x209, 908},
    kSwitchEnd,
};
// Defined ahead of kMailClearRows, whose message row takes its address.
constexpr SwitchList kMailClearMessageSwitches = MakeSwitchList(kMailClearMessageSwitchRows);

// The clear group has only the message row, which has an empty argument string and points to the
// event switch list above.
constexpr CommandRow kMailClearRows[] = {
    {"message", "", 968, &CmdMailClearMessage, 0x309, nullptr, &kMailClearMessageSwitches, 0},
    kCommandEnd,
};
// Reached through the clear row of kMailRows.
constexpr CommandList kMailClearCommands = MakeCommandList(kMailClearRows);

// Names the same switches as the clear list, but with its own numbers from 915 to 967 and with
// /config_change placed after /fatal. The numbers skip from 959 (/ss_full) to 962 (/smart), since
// 960 and 961 are used by the show message and show server rows.
constexpr SwitchRow kMailShowMessageSwitchRows[] = {
    {"/computer", "string", 0x309, 915},
    {"/domain", "string", 0x309, 916},
    {"/all", "boolean", 0x309, 917},
    {"/battery", "boolean", 0x309, 921},
    {"/container", "boolean", 0x309, 918},
    {"/fatal", "boolean", 0x309, 919},
    {"/config_change", "boolean", 0x309, 920},
    {"/smart", "boolean", 0x309, 962},
    {"/battery_dead", "boolean", 0x309, 922},
    {"/battery_low_improving", "boolean", 0x309, 923},
    {"/battery_low_degrading", "boolean", 0x309, 924},
    {"/battery_recondition_start", "boolean", 0x309, 926},
    {"/battery_dead_finished_recondition", "boolean", 0x309, 927},
    {"/battery_low_finished_recondition", "boolean", 0x309, 928},
    {"/battery_good_finished_recondition", "boolean", 0x309, 929},
    {"/battery_good", "boolean", 0x309, 925},
    {"/adapter_failure", "boolean", 0x309, 930},
    {"/container_change", "boolean", 0x309, 931},
    {"/drive_letter", "boolean", 0x309, 932},
    {"/file_system", "boolean", 0x309, 933},
    {"/pause", "boolean", 0x309, 934},
    {"/resumed", "boolean", 0x309, 935},
    {"/failover_change", "boolean", 0x309, 936},
    {"/enclosure_fan", "boolean", 0x309, 937},
    {"/enclosure_fan_change", "boolean", 0x309, 938},
    {"/enclosure_power", "boolean", 0x309, 939},
    {"/enclosure_power_change", "boolean", 0x309, 940},
    {"/enclosure_temp_abnormal", "boolean", 0x309, 941},
    {"/enclosure_temp_over", "boolean", 0x309, 942},
    {"/not_mirror", "boolean", 0x309, 943},
    {"/mirror_no_space", "boolean", 0x309, 944},
    {"/no_unmirror", "boolean", 0x309, 945},
    {"/mirror_failover", "boolean", 0x309, 946},
    {"/mirror_no_create", "boolean", 0x309, 947},
    {"/mirror_no_failover", "boolean", 0x309, 948},
    {"/mirror_drive_failure", "boolean", 0x309, 949},
    {"/r5_rebuild_start", "boolean", 0x309, 950},
    {"/r5_rebuild_restart", "boolean", 0x309, 951},
    {"/r5_drive_failure", "boolean", 0x309, 952},
    {"/r5_no_rebuild", "boolean", 0x309, 953},
    {"/r5_no_scrub", "boolean", 0x309, 954},
    {"/r5_no_failover", "boolean", 0x309, 955},
    {"/r5_no_space", "boolean", 0x309, 956},
    {"/r5_rebuild_done", "boolean", 0x309, 957},
    {"/smart_fpt_exceeded", "boolean", 0x309, 963},
    {"/smart_fpt_test", "boolean", 0x309, 964},
    {"/smart_warning", "boolean", 0x309, 965},
    {"/smart_warning_temp", "boolean", 0x309, 966},
    {"/smart_warning_degraded", "boolean", 0x309, 967},
    {"/ss_almost_full", "boolean", 0x209, 958},
    {"/ss_full", "boolean", 0x209, 959},
    kSwitchEnd,
};
// Taken by address in the message row of kMailShowRows.
constexpr SwitchList kMailShowMessageSwitches = MakeSwitchList(kMailShowMessageSwitchRows);

// "mail show server" accepts only /computer and /domain, the same pair that the set server and
// test switch lists carry.
constexpr SwitchRow kMailShowServerSwitchRows[] = {
    {"/computer", "string", 0x309, 856},
    {"/domain", "string", 0x309, 857},
    kSwitchEnd,
};
// Taken by address in the server row of kMailShowRows.
constexpr SwitchList kMailShowServerSwitches = MakeSwitchList(kMailShowServerSwitchRows);

// Neither show row takes argument words; both have empty argument strings and point to switch
// lists.
constexpr CommandRow kMailShowRows[] = {
    {"message", "", 960, &CmdMailShowMessage, 0x309, nullptr, &kMailShowMessageSwitches, 0},
    {"server", "", 961, &CmdMailShowServer, 0x309, nullptr, &kMailShowServerSwitches, 0},
    kCommandEnd,
};
// Reached through the show row of kMainRows' mail group, kMailRows.
constexpr CommandList kMailShowCommands = MakeCommandList(kMailShowRows);

// Names the same events as the clear and show lists, numbered from 809 to 863, with 854 to 857
// taken by the test and show server switches in between. Here /file_system is placed after
// /failover_change rather than after /drive_letter.
constexpr SwitchRow kMailSetMessageSwitchRows[] = {
    {"/computer", "string", 0x309, 809},
    {"/domain", "string", 0x309, 810},
    {"/all", "boolean", 0x309, 811},
    {"/battery", "boolean", 0x309, 814},
    {"/config_change", "boolean", 0x309, 823},
    {"/container", "boolean", 0x309, 812},
    {"/fatal", "boolean", 0x309, 813},
    {"/smart", "boolean", 0x309, 858},
    {"/battery_dead", "boolean", 0x309, 815},
    {"/battery_low_improving", "boolean", 0x309, 816},
    {"/battery_low_degrading", "boolean", 0x309, 817},
    {"/battery_recondition_start", "boolean", 0x309, 819},
    {"/battery_dead_finished_recondition", "boolean", 0x309, 820},
    {"/battery_low_finished_recondition", "boolean", 0x309, 821},
    {"/battery_good_finished_recondition", "boolean", 0x309, 822},
    {"/battery_good", "boolean", 0x309, 818},
    {"/adapter_failure", "boolean", 0x309, 824},
    {"/container_change", "boolean", 0x309, 825},
    {"/drive_letter", "boolean", 0x309, 826},
    {"/pause", "boolean", 0x309, 828},
    {"/resumed", "boolean", 0x309, 829},
    {"/failover_change", "boolean", 0x309, 830},
    {"/file_system", "boolean", 0x309, 827},
    {"/enclosure_fan", "boolean", 0x309, 831},
    {"/enclosure_fan_change", "boolean", 0x309, 832},
    {"/enclosure_power", "boolean", 0x1, 833},
    {"/enclosure_power_change", "boolean", 0x309, 834},
    {"/enclosure_temp_abnormal", "boolean", 0x309, 835},
    {"/enclosure_temp_over", "boolean", 0x309, 836},
    {"/not_mirror", "boolean", 0x309, 837},
    {"/mirror_no_space", "boolean", 0x309, 838},
    {"/no_unmirror", "boolean", 0x309, 839},
    {"/mirror_failover", "boolean", 0x309, 840},
    {"/mirror_no_create", "boolean", 0x309, 841},
    {"/mirror_no_failover", "boolean", 0x309, 842},
    {"/mirror_drive_failure", "boolean", 0x309, 843},
    {"/r5_rebuild_start", "boolean", 0x309, 844},
    {"/r5_rebuild_restart", "boolean", 0x309, 845},
    {"/r5_drive_failure", "boolean", 0x309, 846},
    {"/r5_no_rebuild", "boolean", 0x309, 847},
    {"/r5_no_scrub", "boolean", 0x309, 848},
    {"/r5_no_failover", "boolean", 0x300, 849},
    {"/r5_no_space", "boolean", 0x309, 850},
    {"/r5_rebuild_done", "boolean", 0x309, 851},
    {"/smart_fpt_exceeded", "boolean", 0x309, 859},
    {"/smart_fpt_test", "boolean", 0x309, 860},
    {"/smart_warning", "boolean", 0x309, 861},
    {"/smart_warning_temp", "boolean", 0x309, 862},
    {"/smart_warning_degraded", "boolean", 0x309, 863},
    {"/ss_almost_full", "boolean", 0x209, 852},
    {"/ss_full", "boolean", 0x209, 853},
    kSwitchEnd,
};
// Taken by address in the message row of kMailSetRows.
constexpr SwitchList kMailSetMessageSwitches = MakeSwitchList(kMailSetMessageSwitchRows);

// The set server switches are numbered 807 and 808, just below the first set message switch at
// 809.
constexpr SwitchRow kMailSetServerSwitchRows[] = {
    {"/computer", "string", 0x309, 807},
    {"/domain", "string", 0x309, 808},
    kSwitchEnd,
};
// Taken by address in the server row of kMailSetRows.
constexpr SwitchList kMailSetServerSwitches = MakeSwitchList(kMailSetServerSwitchRows);

// Unlike the show rows, both set rows take argument words: message takes two string words and
// server takes one.
constexpr CommandRow kMailSetRows[] = {
    {"message", "!string !string", 969, &CmdMailSetMessage, 0x309, nullptr,
     &kMailSetMessageSwitches, 0},
    {"server", "!string", 970, &CmdMailSetServer, 0x309, nullptr, &kMailSetServerSwitches, 0},
    kCommandEnd,
};
// Reached through the set row of kMailRows.
constexpr CommandList kMailSetCommands = MakeCommandList(kMailSetRows);

// Carries the same two string switches and 0x309 value as the server lists, numbered 854 and 855.
constexpr SwitchRow kMailTestSwitchRows[] = {
    {"/computer", "string", 0x309, 854},
    {"/domain", "string", 0x309, 855},
    kSwitchEnd,
};
// Taken by address in the test row of kMailRows.
constexpr SwitchList kMailTestSwitches = MakeSwitchList(kMailTestSwitchRows);

// clear, show and set are groups, and test is the only row with a handler of its own, taking one
// string word. Every row carries 0x309, as does the mail row of kMainRows.
constexpr CommandRow kMailRows[] = {
    {"clear", nullptr, 971, nullptr, 0x309, &kMailClearCommands, nullptr, 0},
    {"show", nullptr, 972, nullptr, 0x309, &kMailShowCommands, nullptr, 0},
    {"set", nullptr, 973, nullptr, 0x309, &kMailSetCommands, nullptr, 0},
    {"test", "!string", 974, &CmdMailTest, 0x309, nullptr, &kMailTestSwitches, 0},
    kCommandEnd,
};
}  // namespace

// Kept outside the anonymous namespace because the mail row of kMainRows names it.
constexpr CommandList kMailCommands = MakeCommandList(kMailRows);
}  // namespace ubo
