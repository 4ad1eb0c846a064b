The shell's environment switches and the services it offers the command
objects, driven through the vk_shell_tool test driver.

Each switch compares its whole value with one word, ignoring case.

  $ unset VK_CLI_STYLE VK_CLI_INPUT_STYLE VK_CLI_LOG
  $ vk_shell_tool env
  output style: new
  input style: new
  management log: on /var/log/vk_mgmt.log
  $ VK_CLI_STYLE=Old VK_CLI_INPUT_STYLE=OLD VK_CLI_LOG=off vk_shell_tool env
  output style: old
  input style: old
  management log: off /var/log/vk_mgmt.log
  $ VK_CLI_STYLE=OLD1 VK_CLI_INPUT_STYLE= VK_CLI_LOG=no vk_shell_tool env
  output style: new
  input style: new
  management log: on /var/log/vk_mgmt.log

The confirmation asks again, warning included, until the answer is y, yes, n
or no in any case.

  $ printf 'maybe\nYES\n' | vk_shell_tool confirm 'Unit /c0/u1 will be deleted.'
  Unit /c0/u1 will be deleted.
  Do you want to continue ? Y|N [N]: Unit /c0/u1 will be deleted.
  Do you want to continue ? Y|N [N]: answer: yes
  $ printf 'No\n' | vk_shell_tool confirm 'Unit /c0/u1 will be deleted.'
  Unit /c0/u1 will be deleted.
  Do you want to continue ? Y|N [N]: The command is aborted.
  answer: no

An empty line and the end of the input both mean no.

  $ printf '\nyes\n' | vk_shell_tool confirm 'Port /c0/p2 will be removed.'
  Port /c0/p2 will be removed.
  Do you want to continue ? Y|N [N]: The command is aborted.
  answer: no
  $ vk_shell_tool confirm 'Port /c0/p2 will be removed.' < /dev/null
  Port /c0/p2 will be removed.
  Do you want to continue ? Y|N [N]: The command is aborted.
  answer: no

An over-long answer is one answer: its tail is not read as the next one.

  $ { head -c 254 /dev/zero | tr '\0' 'x'; printf 'y\nn\n'; } | vk_shell_tool confirm 'Stop?'
  Stop?
  Do you want to continue ? Y|N [N]: Stop?
  Do you want to continue ? Y|N [N]: The command is aborted.
  answer: no

Capacities of 512-byte blocks, rounded half up to hundredths in the largest
unit that the size reaches.

  $ vk_shell_tool capacity 0 2038 2097151 2097152 2147483648
  0 0.00 MB
  2038 1.00 MB
  2097151 1024.00 MB
  2097152 1.00 GB
  2147483648 1.00 TB

Text cells are cut to leave one blank; command words are lower-cased except
after "fw".

  $ vk_shell_tool cell 4 Status
  [Sta ]
  $ vk_shell_tool cell 4 OK
  [OK  ]
  $ vk_shell_tool lower SHOW FW=/Tmp/Image.BIN
  show
  fw=/Tmp/Image.BIN
