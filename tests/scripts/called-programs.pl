#!/usr/bin/perl
# Lists the external programs that the build's and the tests' files call, one per
# line: "<program>\t<file>:<line>". A program is called where
#  - a shell file runs it: a command word, or a word after exec, command -v, type,
#    which, timeout, env, sudo, nice, nohup or xargs; the elements of an array named
#    ...tools or ...programs (lists of programs a script needs), the first element of
#    one named ...cmd (a command line kept for later); an absolute path into /usr/lib;
#  - a CMake file has it as the first word of a COMMAND, in find_program, or finds it
#    with find_package (Git, PkgConfig);
#  - a C++ source starts it: the first element of the argument list given to a child
#    process, or a program's absolute path.
#
#   called-programs.pl <builtins file> <file>...
#
# <builtins file> holds the shell's builtins and keywords, one a line; names the
# scanned shell files define as functions are left out too. Files are read by their
# kind: *.sh and extension-less scripts as bash, CMakeLists.txt and *.cmake as CMake,
# *.cpp and *.h as C++. Heredoc bodies (inline files and programs of other languages)
# and single-quoted texts are not read as shell commands.
use strict;
use warnings;

my ($builtins_file, @files) = @ARGV;
my %ignore;
open my $b, '<', $builtins_file or die "$builtins_file: $!";
while (<$b>) { chomp; $ignore{$_} = 1 if length }
close $b;

my %text;
for my $f (@files) {
    open my $fh, '<', $f or die "$f: $!";
    local $/;
    $text{$f} = <$fh>;
    close $fh;
}

sub is_shell { my $f = shift; return $f =~ /\.sh$/ || ($f !~ m{\.[^/]*$} && $f !~ /CMakeLists\.txt$/) }

# Functions defined in any scanned shell file are never programs.
for my $f (grep { is_shell($_) } @files) {
    $ignore{$1} = 1 while $text{$f} =~ /^\s*(?:function\s+)?([\w.:-]+)\s*\(\s*\)/mg;
}

my $name = qr{^(?:[A-Za-z0-9_][A-Za-z0-9_.+-]*|/(?:usr/)?(?:s?bin|lib|libexec)/[^\s\$"']+)$};

sub report {
    my ($word, $where) = @_;
    return unless defined $word && $word =~ $name;
    return if $ignore{$word} || $word =~ /=/;
    print "$word\t$where\n";
}

# --- shell -------------------------------------------------------------------------
# A small reader of bash: words, quotes, substitutions, operators, heredocs, comments,
# case patterns and for lists, enough to know which words stand where a command does.
sub scan_shell {
    my ($f, $s) = @_;
    my $i = 0;
    my $n = length $s;
    my $line = 1;
    my @pending_heredocs;   # [delimiter, strip tabs]

    # Contexts: each is a hash { at_cmd, parens, case, for, array, wrapper, skip_word, subst }.
    my @ctx = ({ at_cmd => 1, parens => 0 });
    my $word = '';
    my $word_line = 1;
    my $word_dollar = 0;    # the word holds an expansion
    my $word_started = 0;

    my $new_context = sub { return { at_cmd => 1, parens => 0, @_ } };

    my $end_word;
    $end_word = sub {
        return unless $word_started;
        my $c = $ctx[-1];
        my ($w, $dollar) = ($word, $word_dollar);
        $word = ''; $word_dollar = 0; $word_started = 0;
        my $where = "$f:$word_line";

        if ($c->{skip_word}) { $c->{skip_word} = 0; return }
        if (my $array = $c->{array}) {
            if ($array =~ /(?:tools|programs)$/i || ($array =~ /cmd$/i && !$c->{array_elements}++)) {
                report($w, $where) unless $dollar;
            }
            return;
        }
        if ($c->{case_pattern}) { return }
        if (defined $c->{for}) {
            if ($c->{for} eq 'var') { $c->{for} = 'in?'; return }
            if ($c->{for} eq 'in?') { $c->{for} = $w eq 'in' ? 'list' : undef; return }
            if ($c->{for} eq 'list') { return }
        }
        if ($c->{case_subject}) { $c->{case_subject} = 0 if $w eq 'in'; $c->{case_pattern} = 1 if $w eq 'in'; return }
        return unless $c->{at_cmd};

        if ($dollar) {
            # "${prefix[@]}" cmd ...: an array of words put before a command (sudo).
            $c->{at_cmd} = $w =~ /^\$\{?\w+\[@\]\}?$/ ? 1 : 0;
            $c->{wrapper} = undef;
            return;
        }
        if ($w =~ /^[A-Za-z_]\w*(?:\[[^\]]*\])?\+?=/) { return }   # an assignment: a command may follow

        if (my $wr = $c->{wrapper}) {
            # Options and arguments of a wrapper before the command it runs.
            if ($wr eq 'env' && ($w =~ /^-/ || $w =~ /=/)) { return }
            if ($wr eq 'sudo' && $w =~ /^-/) { return }
            if ($wr eq 'nice' && $w =~ /^-/) { return }
            if ($wr eq 'timeout') {
                if ($w =~ /^-/) { $c->{skip_word} = 1 if $w =~ /^-(?:s|k|-signal|-kill-after)$/; return }
                if ($w =~ /^\d/) { return }
            }
            if ($wr eq 'xargs') {
                if ($w =~ /^-/) { $c->{skip_word} = 1 if $w =~ /^-[nPIsLEd]$/; return }
            }
            if ($wr eq 'command' && $w =~ /^-[vV]$/) { $c->{wrapper} = 'command -v'; return }
            if ($wr eq 'command -v' || $wr eq 'type' || $wr eq 'which') {
                report($w, $where) unless $w =~ /^-/;
                return;    # every word after them names a program
            }
            $c->{wrapper} = undef;
        }

        if ($w =~ /^(?:if|then|else|elif|do|while|until|!|time|\{|\}|fi|done|esac)$/) {
            $c->{at_cmd} = 1;
            return;
        }
        if ($w eq 'case') { $c->{case_subject} = 1; push @{ $c->{cases} }, 1; return }
        if ($w eq 'for' || $w eq 'select') { $c->{for} = 'var'; return }
        if ($w eq 'function') { $c->{skip_word} = 1; return }
        if ($w =~ /^(?:exec|command|env|sudo|nice|nohup|timeout|xargs|type|which)$/) {
            report($w, $where) if $w =~ /^(?:env|sudo|nice|nohup|timeout|xargs|which)$/;
            $c->{wrapper} = $w;
            return;
        }
        report($w, $where);
        $c->{at_cmd} = 0;
    };

    my $operator = sub {   # a command separator: a new command begins
        my $c = $ctx[-1];
        $c->{at_cmd} = 1;
        $c->{wrapper} = undef;
        $c->{for} = undef if defined $c->{for} && $c->{for} ne 'var';
    };

    # Skips a ${...} or $((...)) expansion starting at $i (at the '$').
    my $skip_balanced = sub {
        my ($open, $close) = @_;
        my $depth = 0;
        while ($i < $n) {
            my $ch = substr($s, $i, 1);
            $line++ if $ch eq "\n";
            if ($ch eq $open) { $depth++ }
            elsif ($ch eq $close) { $depth--; if ($depth == 0) { $i++; return } }
            elsif ($ch eq "'" && $open eq '{') { my $e = index($s, "'", $i + 1); $e = $n - 1 if $e < 0; $i = $e }
            $i++;
        }
    };

    my @quote;   # stack of double-quote levels, one per context
    while ($i < $n) {
        my $ch = substr($s, $i, 1);
        my $c = $ctx[-1];
        my $in_dq = $c->{dq};

        if ($ch eq "\n" && !$in_dq) {
            $end_word->();
            $line++;
            $i++;
            # Heredoc bodies begin after the line that announced them.
            for my $h (@pending_heredocs) {
                my ($delim, $tabs) = @$h;
                while ($i < $n) {
                    my $e = index($s, "\n", $i);
                    $e = $n if $e < 0;
                    my $l = substr($s, $i, $e - $i);
                    $i = $e + 1;
                    $line++;
                    $l =~ s/^\t+// if $tabs;
                    last if $l eq $delim;
                }
            }
            @pending_heredocs = ();
            $operator->() unless $c->{array} || $c->{case_subject};
            next;
        }

        if ($in_dq) {
            if ($ch eq '"') { $c->{dq} = 0; $i++; next }
            if ($ch eq '\\') { $word .= substr($s, $i + 1, 1); $i += 2; next }
            if ($ch eq '$' || $ch eq '`') { # fall through to the expansion handling below
            } else { $word .= $ch; $line++ if $ch eq "\n"; $i++; next }
        }

        if (!$in_dq && $ch eq '#' && !$word_started) {
            my $e = index($s, "\n", $i);
            $i = $e < 0 ? $n : $e;
            next;
        }
        if (!$in_dq && $ch eq "'") {
            $word_started ||= 1; $word_line = $line unless length $word;
            my $e = index($s, "'", $i + 1);
            $e = $n - 1 if $e < 0;
            my $lit = substr($s, $i + 1, $e - $i - 1);
            $line += ($lit =~ tr/\n//);
            $word .= $lit;
            $i = $e + 1;
            next;
        }
        if (!$in_dq && $ch eq '"') {
            $word_line = $line unless $word_started;
            $word_started = 1;
            $c->{dq} = 1;
            $i++;
            next;
        }
        if ($ch eq '\\') {
            if (substr($s, $i + 1, 1) eq "\n") { $i += 2; $line++; next }
            $word_line = $line unless $word_started;
            $word_started = 1; $word .= substr($s, $i + 1, 1); $i += 2; next;
        }
        if ($ch eq '$') {
            $word_line = $line unless $word_started;
            $word_started = 1; $word_dollar = 1;
            my $next = substr($s, $i + 1, 1);
            if (substr($s, $i + 1, 2) eq '((') { $i++; $skip_balanced->('(', ')'); next }
            if ($next eq '{') {
                my $from = $i;
                $i++;
                $skip_balanced->('{', '}');
                $word .= substr($s, $from, $i - $from);
                next;
            }
            if ($next eq '(') {
                # A command substitution: read its commands in a context of their own.
                push @ctx, $new_context->(subst => 1, saved => [$word, $word_line, $word_dollar, $word_started]);
                $word = ''; $word_dollar = 0; $word_started = 0;
                $i += 2;
                next;
            }
            $word .= '$';
            $i++;
            next;
        }
        if ($ch eq '`') {
            if ($c->{backtick}) {
                $end_word->();
                my $done = pop @ctx;
                ($word, $word_line, $word_dollar, $word_started) = @{ $done->{saved} };
                $i++;
                next;
            }
            $word_started = 1; $word_dollar = 1;
            push @ctx, $new_context->(backtick => 1, saved => [$word, $word_line, 1, 1]);
            $word = ''; $word_dollar = 0; $word_started = 0;
            $i++;
            next;
        }
        if ($in_dq) { $i++; next }

        if ($ch =~ /[ \t]/) { $end_word->(); $i++; next }

        if ($ch eq '<' && substr($s, $i, 3) eq '<<<') { $end_word->(); $c->{skip_word} = 1; $i += 3; next }
        if ($ch eq '<' && substr($s, $i, 2) eq '<<') {
            $end_word->();
            $i += 2;
            my $tabs = 0;
            if (substr($s, $i, 1) eq '-') { $tabs = 1; $i++ }
            $i++ while substr($s, $i, 1) =~ /[ \t]/;
            if (substr($s, $i) =~ /^(['"]?)([\w.-]+)\1/) {
                push @pending_heredocs, [$2, $tabs];
                $i += length($&);
            }
            next;
        }
        if ($ch eq '>' || $ch eq '<') {
            # A redirection: a file descriptor before it, a file or descriptor after it.
            if ($word_started && $word =~ /^\d+$/ && !$word_dollar) { $word = ''; $word_started = 0 }
            $end_word->();
            $i++ while $i < $n && substr($s, $i, 1) =~ /[<>|]/;
            if (substr($s, $i, 1) eq '&') {
                $i++;
                if (substr($s, $i) =~ /^(\d+|-)/) { $i += length $&; next }
            }
            if (substr($s, $i, 1) eq '(') { $c->{skip_word} = 0; next }   # process substitution (also "< <(...)"): read as a subshell
            $c->{skip_word} = 1;
            next;
        }
        if ($ch eq '&' && substr($s, $i, 2) eq '&>') { $end_word->(); $i += 2; $c->{skip_word} = 1; next }
        if ($ch eq ';') {
            $end_word->();
            if (substr($s, $i, 2) eq ';;') {
                $i += 2;
                $i++ if substr($s, $i, 1) eq '&';
                $c->{case_pattern} = 1 if @{ $c->{cases} || [] };
                $operator->();
                next;
            }
            $i++;
            $operator->();
            next;
        }
        if ($ch eq '&' || $ch eq '|') {
            $end_word->();
            $i++;
            $i++ if substr($s, $i, 1) eq $ch || ($ch eq '|' && substr($s, $i, 1) eq '&');
            $operator->();
            next;
        }
        if ($ch eq '(') {
            if ($word_started && $word =~ /^([A-Za-z_]\w*)\+?=$/) {    # name=( ... ): an array
                $word = ''; $word_started = 0;
                $c->{array} = $1;
                $c->{array_elements} = 0;
                $i++;
                next;
            }
            if ($word_started && substr($s, $i, 2) eq '()') {    # name(): a definition (already known)
                $word = ''; $word_started = 0; $i += 2; next;
            }
            if (!$word_started && substr($s, $i + 1, 1) eq '(') {   # (( arithmetic ))
                $skip_balanced->('(', ')');
                next;
            }
            $end_word->();
            $c->{parens}++;
            $i++;
            $operator->();
            next;
        }
        if ($ch eq ')') {
            $end_word->();
            $i++;
            if ($c->{array}) { $c->{array} = 0; next }
            if ($c->{case_pattern}) { $c->{case_pattern} = 0; $operator->(); next }
            if ($c->{parens} > 0) { $c->{parens}--; $c->{at_cmd} = 0; next }
            if ($c->{subst}) {
                my $done = pop @ctx;
                ($word, $word_line, $word_dollar, $word_started) = @{ $done->{saved} };
                $word_dollar = 1; $word_started = 1;
                next;
            }
            next;
        }
        if ($word_started == 0) { $word_line = $line }
        if ($ch eq 'e' && !$word_started && substr($s, $i) =~ /^esac\b/ && @{ $c->{cases} || [] }) {
            pop @{ $c->{cases} };
            $c->{case_pattern} = 0;
        }
        $word_started = 1;
        $word .= $ch;
        $i++;
    }
    $end_word->();
}

# --- CMake ------------------------------------------------------------------------
my %cmake_packages = (Git => 'git', PkgConfig => 'pkg-config');

sub scan_cmake {
    my ($f, $s) = @_;
    $s =~ s/#[^\n]*//g;
    # Each command with its arguments (nested parentheses included).
    while ($s =~ /\b(\w+)\s*(\(((?:[^()]++|(?2))*)\))/g) {
        my ($command, $args, $at) = ($1, $3, $-[0]);
        my $where = "$f:" . (1 + (substr($s, 0, $at) =~ tr/\n//));
        if ($command =~ /^(?:execute_process|add_custom_command|add_custom_target|add_test)$/) {
            report($1, $where) while $args =~ /\bCOMMAND\s+"?([A-Za-z0-9_][\w.+-]*)"?/g;
        } elsif ($command eq 'find_program' && $args =~ /^\s*\w+\s+(?:NAMES\s+)?"?([\w.+-]+)/) {
            report($1, $where);
        } elsif ($command eq 'find_package' && $args =~ /^\s*(\w+)/ && $cmake_packages{$1}) {
            report($cmake_packages{$1}, $where);
        }
    }
}

# --- C++ --------------------------------------------------------------------------
sub scan_cpp {
    my ($f, $s) = @_;
    my @lines = split /\n/, $s;
    for my $k (0 .. $#lines) {
        my $l = $lines[$k];
        next if $l =~ m{^\s*(?://|\*|/\*)};
        my $where = "$f:" . ($k + 1);
        # The first element of an argument list given to a child process.
        report($1, $where) while $l =~ /\b(?:start|runTool)\s*\(\s*(?:juce::StringArray\s*)?\{\s*"([^"]+)"/g;
        # A program named by its absolute path.
        report($1, $where) while $l =~ m{"(/(?:usr/)?s?bin/[\w.+-]+)"}g;
        report($1, $where) while $l =~ m{"(/usr/(?:lib|libexec)/[\w.+-]+/[\w.+-]+)"}g;
    }
}

for my $f (@files) {
    if ($f =~ /(?:CMakeLists\.txt|\.cmake)$/) { scan_cmake($f, $text{$f}) }
    elsif ($f =~ /\.(?:cpp|h|hpp|cc)$/) { scan_cpp($f, $text{$f}) }
    else {
        scan_shell($f, $text{$f});
        # Programs named by their absolute path anywhere (an assignment, a test).
        my $k = 0;
        for my $l (split /\n/, $text{$f}) {
            $k++;
            next if $l =~ /^\s*#/;
            report($1, "$f:$k") while $l =~ m{(?:^|[\s="'])(/usr/(?:lib|libexec)/[\w.+-]+/[\w.+-]+)(?=$|[\s"';)])}g;
        }
    }
}
