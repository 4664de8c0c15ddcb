# Sourced by the command-line benchmarks: plain_history N FILE writes a history of N distinct
# tracks, 4 minutes apart, without a collection (the names are all that the preview needs).
plain_history() {
  local n="$1" file="$2"
  {
    printf '<?xml version="1.0" encoding="UTF-8" standalone="no" ?>\n<NML VERSION="19">'
    printf '<HEAD COMPANY="www.native-instruments.com" PROGRAM="Traktor"></HEAD>\n'
    printf '<PLAYLISTS><NODE TYPE="FOLDER" NAME="$ROOT"><SUBNODES COUNT="1"><NODE TYPE="PLAYLIST" NAME="HISTORY">'
    printf '<PLAYLIST ENTRIES="%d" TYPE="PROTOCOL" UUID="bench">\n' "$n"
    for k in $(seq 1 "$n"); do
      printf '<ENTRY><PRIMARYKEY TYPE="TRACK" KEY="Vol/:Music/:Artist %d - Title %d.mp3"></PRIMARYKEY>\n' "$k" "$k"
      printf '<EXTENDEDDATA DECK="%d" DURATION="240.0" EXTENDEDTYPE="HistoryData" PLAYEDPUBLIC="1" ' $((k % 2))
      printf 'STARTDATE="132646161" STARTTIME="%d"></EXTENDEDDATA>\n</ENTRY>\n' $((72000 + 240 * k))
    done
    printf '</PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS></NML>\n'
  } >"$file"
}
