# Bash completion for quendrix-host: its commands, its options, and files or
# folders where an option takes a path. Installed as
# share/bash-completion/completions/quendrix-host.
_quendrix_host() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]}
  local options="-o --out --preview --temp --plugin -q --quiet -j --jobs --timeout --shard --debug
    --help --version --host-version --charset --same-folder --menu --trace-calls --close-messages"
  case $previous in
    -o | --out | --preview | --plugin)
      COMPREPLY=($(compgen -f -- "$current"))
      return
      ;;
    --temp)
      COMPREPLY=($(compgen -d -- "$current"))
      return
      ;;
    --host-version | --charset | -j | --jobs | --timeout | --shard)
      COMPREPLY=()
      return
      ;;
  esac
  if [[ $current == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$current"))
    return
  fi
  # The first word that is no option nor an option's value is the command.
  local i command=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -o | --out | --preview | --temp | --plugin | --host-version | --charset | -j | --jobs | \
        --timeout | --shard) ((i++)) ;;
      -*) ;;
      *)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "render info setup" -- "$current"))
  elif [[ $command == render ]]; then
    COMPREPLY=($(compgen -f -- "$current"))
  else
    COMPREPLY=()
  fi
}
complete -o filenames -F _quendrix_host quendrix-host
